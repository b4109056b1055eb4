// String ids of the geometry compare tool's language resource file.
#pragma once

inline constexpr unsigned kNvtStrPartExtensionShort = 16;  // ".prt"
inline constexpr unsigned kNvtStrPartExtension = 17;       // ".crvprt"
inline constexpr unsigned kNvtStrAssemblyExtensionShort = 2894;  // ".asm"
inline constexpr unsigned kNvtStrAssemblyExtension = 2895;       // ".crvasm"
inline constexpr unsigned kNvtStrNewDocumentFailed = 268;
// The standard views' names: 168 to 176.
inline constexpr unsigned kNvtStrFirstViewName = 168;
inline constexpr unsigned kNvtStrLastViewName = 176;
inline constexpr unsigned kNvtStrWarningCaption = 2904;

// Host preferences and open options the tool's file operations use.
inline constexpr long kNvtToggleOpenPrompts = 97;
inline constexpr long kNvtToggleLoadAsDocument = 111;
inline constexpr int kNvtPreferenceSaveAsPart = 201;
inline constexpr long kNvtOpenSilent = 1;
