// A drawing document: sheets, views of models on them, and annotations.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/host/HostTypes.h"

struct ISheet;
struct IView;

// The layers of a drawing: named, in the order they were added, kept in the file.
struct ILayerMgr : IUnknown {
  HALVORY_IID("{4AC37890-F03C-4CB8-8090-10935C71B3B6}")
  virtual HRESULT GetCount(long* count) = 0;
  // Adds a layer; *ok false for an empty name or one the drawing has already (case ignored).
  virtual HRESULT AddLayer(BSTR name, VARIANT_BOOL* ok) = 0;
};

struct IDrawingDoc : IUnknown {
  HALVORY_IID("{83A33D33-27C5-11CE-BFD4-00400513BB57}")
  virtual HRESULT GetSheetCount(long* count) = 0;
  virtual HRESULT GetSheetNames(long count, BSTR* names) = 0;
  virtual HRESULT GetCurrentSheet(ISheet** sheet) = 0;
  virtual HRESULT ActivateSheet(BSTR name, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetSheet(BSTR name, ISheet** sheet) = 0;
  // The first "view" is the active sheet itself; its next view is the first drawing view.
  virtual HRESULT GetFirstView(IView** view) = 0;
  virtual HRESULT NewSheet(BSTR name, BSTR format, double width, double height,
                           VARIANT_BOOL* ok) = 0;
  // A view of the model at `modelPath` on the active sheet, in a named orientation.
  virtual HRESULT CreateDrawViewFromModelView(BSTR modelPath, BSTR orientation, double x,
                                              double y, IView** view) = 0;

  // The drawing's views counted as its first view request walks them: every sheet's own view
  // and every drawing view on every sheet. A new drawing answers 1.
  virtual HRESULT GetViewCount(long* count) = 0;
  // A new sheet, made current, and the current sheet set up again (its name may change): paper
  // size code 12 and template code 12 take the paper, border and title block of the
  // sheet-format file `formatPath` (".crvdrt"; width and height 0: the format's paper, else
  // that paper in metres); scale scale1 : scale2; firstAngle the projection of projected views.
  // The property view name is kept for compatibility and not used; a set-up keeps the sheet's
  // notes unless removeModifiedNotes. Refused (*ok false, nothing changed) for another code, an
  // unreadable format file, a scale that is not positive, or (a set-up) a name another sheet
  // holds; a new sheet whose name another sheet holds is named "<name> (<k>)", k from 2.
  virtual HRESULT NewSheet4(BSTR name, long paperSize, long templateCode, double scale1, double scale2,
                            VARIANT_BOOL firstAngle, BSTR formatPath, double width, double height,
                            BSTR propertyViewName, VARIANT_BOOL* ok) = 0;
  virtual HRESULT SetupSheet5(BSTR name, long paperSize, long templateCode, double scale1, double scale2,
                              VARIANT_BOOL firstAngle, BSTR formatPath, double width, double height,
                              BSTR propertyViewName, VARIANT_BOOL removeModifiedNotes, VARIANT_BOOL* ok) = 0;
  // Views on the current sheet centred at (x, y) (sheet metres; z is not used), scale 1:
  // - the flat pattern of a sheet-metal part (its file `modelPath`, open): the configuration
  //   "<configuration>SM-FLAT-PATTERN" (made when missing, derived from `configuration`) with
  //   the flat pattern and its bends unsuppressed (a part without a flat pattern: its
  //   process-bends sub-features suppressed), seen looking at the fixed face; `flip` looks at it
  //   from the other side. Null (S_FALSE) for a model that is not an open sheet-metal part.
  // - the named view `viewName` of the model (a view the model names, else a standard one).
  // - a projection of the selected drawing view, by the sheet's projection (first angle: the
  //   view to the right of it shows the model seen from its left, the view below it seen from
  //   above; third angle the other way round), along the axis (x or y) on which (x, y) lies
  //   farther from the selected view; `notAligned` is kept. Null without a selected view.
  virtual HRESULT CreateFlatPatternViewFromModelView3(BSTR modelPath, BSTR configuration, double x, double y,
                                                      double z, VARIANT_BOOL hideBendLines, VARIANT_BOOL flip,
                                                      IView** view) = 0;
  virtual HRESULT CreateDrawViewFromModelView3(BSTR modelPath, BSTR viewName, double x, double y, double z,
                                               IView** view) = 0;
  virtual HRESULT CreateUnfoldedViewAt3(double x, double y, double z, VARIANT_BOOL notAligned, IView** view) = 0;
  // The drawing's layers (a new object each time; the caller releases it); S_FALSE and none
  // for a part or an assembly.
  virtual HRESULT GetLayerManager(ILayerMgr** layers) = 0;
};
