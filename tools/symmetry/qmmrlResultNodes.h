// The symmetry engine's result records: one FACENODE per face of a part check, handed in
// arrays to the page, which owns them. A record paints its face in the colour of its kind and
// puts the face's own appearance back afterwards.
#pragma once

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

// The appearance values a result colour (a Windows RGB value) is shown with.
void ResultColourAppearance(unsigned long rgb, double values9[9]);
