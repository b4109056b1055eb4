// The symmetry engine's result records: one FACENODE per face of a part check, handed in
// arrays to the page, which owns them. A record paints its face in the colour of its kind and
// puts the face's own appearance back afterwards.
#pragma once

struct IComponent2;
struct IFace2;

enum FaceResultKind : int {
  FACE_SYMMETRIC = 0,
  FACE_UNSYMMETRIC = 1,
  FACE_SYMMETRIC_PAIR = 2,
  FACE_UNSYMMETRIC_PAIR = 3,
  FACE_UNIQUE = 4,
};

struct FACENODE {
  FACENODE() = default;
  ~FACENODE();
  FACENODE(const FACENODE&) = delete;
  FACENODE& operator=(const FACENODE&) = delete;

  // Takes a reference of its own (null allowed).
  void SetFace(IFace2* face);
  void SetKind(int value) { kind = value; }
  // Saves and removes the face's own appearance, then sets the colour of the kind.
  void Highlight();
  // The saved appearance back, or the face back to its body's.
  void Restore();

  IFace2* face = nullptr;
  int kind = FACE_SYMMETRIC;
  unsigned char highlighted = 0;
  unsigned char saved = 0;
  double savedAppearance[9] = {};
};

enum ComponentResultKind : int {
  COMPONENT_SYMMETRIC = 0,
  COMPONENT_UNSYMMETRIC = 1,
};

// One component of an assembly check. Attach takes the appearances that would hide the
// result colour off the component, its part document and its parent (each document and parent
// once, however many components share it); RestoreModel puts them back, and makes a component
// Attach had to resolve lightweight again.
struct COMPONENTNODE {
  COMPONENTNODE() = default;
  ~COMPONENTNODE();
  COMPONENTNODE(const COMPONENTNODE&) = delete;
  COMPONENTNODE& operator=(const COMPONENTNODE&) = delete;

  void SetKind(int value) { kind = value; }
  // Binds the component (a reference of its own) and neutralises the appearances above.
  void Attach(IComponent2* component);
  // Paints the component in the colour of its kind.
  void Highlight();
  // The component's own appearance back, or the plain component colour.
  void Restore();
  // The final clean-up of the assembly page: everything Attach changed goes back.
  void RestoreModel();

  IComponent2* component = nullptr;
  int kind = COMPONENT_SYMMETRIC;
  unsigned char highlighted = 0;
  unsigned char ownSaved = 0;
  double ownAppearance[9] = {};
  unsigned char documentSaved = 0;
  double documentAppearance[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  unsigned char parentSaved = 0;
  double parentAppearance[9] = {};
  // The suppression state the component had when Attach resolved it (-1: not resolved by it).
  long resolvedFrom = -1;
};

// How many part documents and parent components Attach has changed and not yet restored.
int NeutralisedDocumentCount();
int NeutralisedParentCount();

// The appearance values a result colour (a Windows RGB value) is shown with.
void ResultColourAppearance(unsigned long rgb, double values9[9]);
