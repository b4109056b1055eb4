#pragma once
// Common base of the faceted model's entities and of everything the search structures
// store. A box is six doubles: min x, min y, min z, max x, max y, max z.

class qmtklEntity {
public:
    virtual ~qmtklEntity() = default;
    // 1 when other is this entity or coincides with it (each class says how).
    virtual int IsSame(const qmtklEntity* other) const = 0;
    virtual int OverlapsBox(const double box[6]) const = 0;
    virtual double GetValue() const = 0;
    virtual void GetBox(double box[6]) const = 0;
};
