// Text formats: the font settings of a kind of annotation text (notes, dimensions, balloons,
// …). A document keeps one text format per kind among its options; IModelDocTextFormats, which
// every document answers on QueryInterface, hands out a copy of one and takes a changed one
// back. The kinds, defaults and file form are listed in docs/host.md ("Text formats").
#pragma once

#include "platform/com/ComBase.h"

// One text format. Flags are VARIANT_BOOL (-1 on, 0 off; any non-zero value sets them on);
// lengths in metres, angles in radians. Setters refuse a value out of range with E_INVALIDARG
// and keep the old one.
struct ITextFormat : IUnknown {
  HALVORY_IID("{6E1F3A52-9B47-4C08-8D2E-57A1C4F0B9D3}")

  virtual HRESULT GetItalic(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetItalic(VARIANT_BOOL on) = 0;
  virtual HRESULT GetBold(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetBold(VARIANT_BOOL on) = 0;
  virtual HRESULT GetUnderline(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetUnderline(VARIANT_BOOL on) = 0;
  virtual HRESULT GetStrikeout(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetStrikeout(VARIANT_BOOL on) = 0;
  // Characters stacked top to bottom.
  virtual HRESULT GetVertical(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetVertical(VARIANT_BOOL on) = 0;
  // Mirrored left to right.
  virtual HRESULT GetBackwards(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetBackwards(VARIANT_BOOL on) = 0;
  // Mirrored top to bottom.
  virtual HRESULT GetUpsideDown(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetUpsideDown(VARIANT_BOOL on) = 0;

  // Character width over height (above 0).
  virtual HRESULT GetWidthFactor(double* factor) = 0;
  virtual HRESULT SetWidthFactor(double factor) = 0;
  // Space between characters, a factor of the font's own (above 0).
  virtual HRESULT GetCharSpacingFactor(double* factor) = 0;
  virtual HRESULT SetCharSpacingFactor(double factor) = 0;
  // Slant of the characters (-π/2 < angle < π/2).
  virtual HRESULT GetObliqueAngle(double* angle) = 0;
  virtual HRESULT SetObliqueAngle(double angle) = 0;
  // Distance of the lines, a factor of the character height (above 0).
  virtual HRESULT GetLineSpacing(double* factor) = 0;
  virtual HRESULT SetLineSpacing(double factor) = 0;

  // The font's name (not empty); the caller frees the text.
  virtual HRESULT GetTypeFaceName(BSTR* name) = 0;
  virtual HRESULT SetTypeFaceName(BSTR name) = 0;

  // How the characters are sized: 0 by a height in model space (GetCharHeight, with the line
  // length GetLineLength), 1 by a point size on the screen or sheet (GetCharHeightInPts).
  virtual HRESULT GetSizeMode(short* mode) = 0;
  virtual HRESULT SetSizeMode(short mode) = 0;
  // Size mode 0: the character height (above 0) and the length a line may take before it
  // wraps (0: no limit).
  virtual HRESULT GetCharHeight(double* height) = 0;
  virtual HRESULT SetCharHeight(double height) = 0;
  virtual HRESULT GetLineLength(double* length) = 0;
  virtual HRESULT SetLineLength(double length) = 0;
  // Size mode 1: the height in points (1 to 1000).
  virtual HRESULT GetCharHeightInPts(long* points) = 0;
  virtual HRESULT SetCharHeightInPts(long points) = 0;
};

// The document's text formats by kind (0 to 8). Get hands out a new copy (changing it changes
// nothing in the document); Set writes the values of any text format object into the
// document's format of that kind (*ok 0, nothing changed, when a value of it cannot be read or
// is out of range). Kinds outside 0 to 8 fail with E_INVALIDARG; a closed document answers
// E_UNEXPECTED.
struct IModelDocTextFormats : IUnknown {
  HALVORY_IID("{A3C85E17-40D2-4B6F-9E31-2D7B08F6C4A9}")
  virtual HRESULT GetUserPreferenceTextFormat(long kind, ITextFormat** format) = 0;
  virtual HRESULT SetUserPreferenceTextFormat(long kind, ITextFormat* format, VARIANT_BOOL* ok) = 0;
};
