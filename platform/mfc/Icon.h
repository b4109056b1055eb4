// Icons of the language resource files: the small pictures windows show in their title bars.
// An icon handle is a token looked up in this layer's table, never dereferenced; icons loaded
// from resources are shared (every load of the same icon answers the same handle) and live
// as long as the process, as the system's shared icons do.
#pragma once

#include "platform/mfc/UiTypes.h"

struct HICON__;
using HICON = HICON__*;

namespace halvory::platform {
class Image;
}

// Kinds of resources the class library's resource search looks for.
enum class ResourceKind { Bitmap, Icon };

// The resource module that holds resource `id` of a kind: the current resource source when it
// has it, else null (the reason in halvory::platform::LastResourceError()).
HINSTANCE AfxFindResourceHandle(UINT id, ResourceKind kind);

// The system's own icons, loaded with no module: error, question, warning, information.
constexpr UINT IDI_HAND = 32513;
constexpr UINT IDI_QUESTION = 32514;
constexpr UINT IDI_EXCLAMATION = 32515;
constexpr UINT IDI_ASTERISK = 32516;

// Icon `id` of a resource module; null when the module is no resource library, lacks the icon
// or its picture cannot be read (the reason in LastResourceError()). Without a module, the
// system icons above (each a 32 x 32 picture of its own colour, the same handle every time);
// null for any other id.
HICON LoadIcon(HINSTANCE module, UINT id);

// The picture of an icon; null for a handle that is no icon.
const halvory::platform::Image* GetIconImage(HICON icon);
