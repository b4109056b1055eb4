#pragma once

// How the two faces of a face pair differ. The topology comparison appends one record per
// finding to the pair's change list (BdfFacePair::changes), which owns them: the pair deletes
// its records with itself. A record never changes after it is made; its kind is read directly.

class BdfFacepairChangeInfo {
public:
    BdfFacepairChangeInfo(const BdfFacepairChangeInfo&) = delete;
    BdfFacepairChangeInfo& operator=(const BdfFacepairChangeInfo&) = delete;
    virtual ~BdfFacepairChangeInfo() = default;

    // 0 geometry, 1 radius, 2 rotation, 3 translation; -1 only on a base object, which the
    // system never makes on its own.
    int kind = -1;

protected:
    BdfFacepairChangeInfo() = default;
    explicit BdfFacepairChangeInfo(int kind_) : kind(kind_) {}
};

// The two faces' surfaces are of different kinds.
class BdfFacepairGeometryChange : public BdfFacepairChangeInfo {
public:
    explicit BdfFacepairGeometryChange(int kind_ = 0) : BdfFacepairChangeInfo(kind_) {}
};

// Same surface kind, different radius.
class BdfFacepairRadiusChange : public BdfFacepairChangeInfo {
public:
    explicit BdfFacepairRadiusChange(int kind_ = 1) : BdfFacepairChangeInfo(kind_) {}
};

// Same surface kind, different orientation.
class BdfFacepairRotationalChange : public BdfFacepairChangeInfo {
public:
    explicit BdfFacepairRotationalChange(int kind_ = 2) : BdfFacepairChangeInfo(kind_) {}
};

// The face moved.
class BdfFacepairTranslationalChange : public BdfFacepairChangeInfo {
public:
    explicit BdfFacepairTranslationalChange(int kind_ = 3) : BdfFacepairChangeInfo(kind_) {}
};
