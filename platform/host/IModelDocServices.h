// Further requests of a host document, answered by every document through QueryInterface:
// scene lights, the size of the dependency list, summary texts, the document's option
// object and the display refresh after a toggle change.
#pragma once

#include "platform/com/ComBase.h"

// The document's option object: one boolean option (whether the document keeps its display
// data with the model, which the host starts with off).
struct IDocumentOptions : IUnknown {
  HALVORY_IID("{A5E3F0C2-1B8D-4F62-8C51-3E9D7B20A6F1}")
  virtual HRESULT GetOption(VARIANT_BOOL* on) = 0;
  virtual HRESULT SetOption(VARIANT_BOOL on, VARIANT_BOOL* ok) = 0;
};

struct IModelDocServices : IUnknown {
  HALVORY_IID("{E2D4A7B9-6C13-4D0E-B8F5-91A2C3D4E5F6}")

  // Directional light `id`, the id-th directional light of the scene (a new part or assembly
  // has lights 0, 1 and 2): intensities, colour (0x00BBGGRR), enabled and fixed-to-model
  // flags, direction (3 values). *result is 1 when the light exists, else 0 and nothing is
  // written.
  virtual HRESULT GetDirectionLightProperties(long id, double* ambient, double* diffuse,
                                              double* specular, long* colour,
                                              VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                                              double* direction3, long* result) = 0;
  virtual HRESULT SetDirectionLightProperties(long id, double ambient, double diffuse,
                                              double specular, long colour, VARIANT_BOOL enabled,
                                              VARIANT_BOOL fixed, const double* direction3,
                                              long* result) = 0;

  // Entries of the dependency list: two (file name, full path) per document this one refers
  // to; with traverse, the references of referenced documents too. searchFlag is reserved.
  virtual HRESULT GetDependencyCount(VARIANT_BOOL traverse, VARIANT_BOOL searchFlag,
                                     long* count) = 0;

  // Summary texts by field (SummaryField); unknown fields fail.
  virtual HRESULT GetSummaryInfo(long field, BSTR* text) = 0;

  virtual HRESULT GetDocumentOptions(IDocumentOptions** options) = 0;

  // Redraws the document after display toggles changed; *status 0.
  virtual HRESULT RefreshToggleDisplay(long* status) = 0;

  // The scene's lights by their index in the scene folder: the light's name, S_FALSE and an
  // empty text when the index holds no light.
  virtual HRESULT GetLightSourceName(long index, BSTR* name) = 0;
  // An ambient light by name: intensities, colour, enabled and fixed-to-model flags. *result
  // is 1 for an ambient light of that name, else 0 and nothing is written or changed.
  virtual HRESULT GetAmbientLightProperties(BSTR name, double* ambient, double* diffuse,
                                            double* specular, long* colour,
                                            VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                                            long* result) = 0;
  virtual HRESULT SetAmbientLightProperties(BSTR name, double ambient, double diffuse,
                                            double specular, long colour, VARIANT_BOOL enabled,
                                            VARIANT_BOOL fixed, long* result) = 0;
  // A directional light by name, as GetDirectionLightProperties.
  virtual HRESULT GetLightProperties(BSTR name, double* ambient, double* diffuse,
                                     double* specular, long* colour, VARIANT_BOOL* enabled,
                                     VARIANT_BOOL* fixed, double* direction3, long* result) = 0;
  virtual HRESULT SetLightProperties(BSTR name, double ambient, double diffuse, double specular,
                                     long colour, VARIANT_BOOL enabled, VARIANT_BOOL fixed,
                                     const double* direction3, long* result) = 0;

  // External references of a source: null or the document itself for the document's own, a
  // feature of the document for that feature's. Each reference has two texts (the referenced
  // document's name and its full path) and a status (ExternalReferenceStatus). Another source
  // fails with E_INVALIDARG.
  virtual HRESULT GetExternalReferenceCount(IUnknown* source, long* count) = 0;
  // At most `size` references: their texts in texts[2i], texts[2i + 1] and their statuses in
  // statuses[i]; *written tells how many were written.
  virtual HRESULT ListExternalReferences(IUnknown* source, long size, BSTR* texts, long* statuses,
                                         long* written) = 0;
  // Adds a reference of the source (kept in the file); *ok false for an empty name.
  virtual HRESULT AddExternalReference(IUnknown* source, BSTR name, BSTR path, long status,
                                       VARIANT_BOOL* ok) = 0;
};

// The state of an external reference.
enum ExternalReferenceStatus : long {
  kExternalRefInContext = 0,  // in context: updated with the referenced document
  kExternalRefOutOfContext = 1,
  kExternalRefLocked = 2,
  kExternalRefBroken = 3,
};

// Summary fields: 0 to 4 are the document's own custom properties of the given names; 5 to 7
// what the host noted of the file at its last save (empty before the first), kept in the file.
enum SummaryField : long {
  kSummaryTitle = 0,     // "Title"
  kSummarySubject = 1,   // "Subject"
  kSummaryAuthor = 2,    // "Author"
  kSummaryKeywords = 3,  // "Keywords"
  kSummaryComment = 4,   // "Comments"
  kSummarySavedBy = 5,     // the user who saved it last
  kSummaryCreateDate = 6,  // when it was first saved, local time "YYYY-MM-DD HH:MM:SS"
  kSummarySaveDate = 7,    // when it was saved last, in the same form
};
