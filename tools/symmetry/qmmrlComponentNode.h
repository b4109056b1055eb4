// The record of one component reported by the assembly check: the component (one counted
// reference while the record lives) and its kind.
#pragma once

struct IComponent2;

enum { COMPONENT_SYMMETRIC = 0, COMPONENT_UNSYMMETRIC = 1 };

struct COMPONENTNODE {
  IComponent2* component = nullptr;
  int kind = 0;
  unsigned char highlighted = 0;

  COMPONENTNODE() = default;
  ~COMPONENTNODE();
  COMPONENTNODE(const COMPONENTNODE&) = delete;
  COMPONENTNODE& operator=(const COMPONENTNODE&) = delete;

  // Binds the component (a reference is taken; an earlier one is released).
  void Attach(IComponent2* c);
  void SetKind(int k) { kind = k; }
};
