// The readers of the body kinds: base bodies, imported bodies, stock parts and mirrored stock
// parts. They have no definition of their own: reading and comparing parameters always agree,
// nothing is written. Base and imported bodies are compared by the bodies their features own,
// stock parts by the faces their features made.
#pragma once

#include "featuremodel/modCvFeature.h"

class modCvBodyKind : public modCvFeature {
public:
    bool ReadDefinition() override { return true; }
    bool WriteDefinition() override { return false; }
    double CompareParams(modFeature*, qmCompareInfoList*) override { return 1.0; }
    void CopyValues(modFeature*) override {}

protected:
    explicit modCvBodyKind(modFeature* owner) : modCvFeature(owner) {}
};

class modCvBaseBody : public modCvBodyKind {
public:
    explicit modCvBaseBody(modFeature* owner) : modCvBodyKind(owner) {}
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override { return CompareBodies(other, list); }
};

class modCvImported : public modCvBodyKind {
public:
    explicit modCvImported(modFeature* owner) : modCvBodyKind(owner) {}
    double CompareReferences(modFeature* other, qmCompareInfoList* list) override { return CompareBodies(other, list); }
};

class modCvStock : public modCvBodyKind {
public:
    explicit modCvStock(modFeature* owner) : modCvBodyKind(owner) {}
};

class modCvMirrorStock : public modCvBodyKind {
public:
    explicit modCvMirrorStock(modFeature* owner) : modCvBodyKind(owner) {}
};
