#pragma once
// Which addresses the view shows itself and which belong to another program.

#include <string>
#include <string_view>

enum class AddressUse {
    View,          // http, https, about, data, blob and WebKit's PDF viewer: the view loads it
    Refuse,        // file: never loaded, never handed on
    OtherProgram,  // any other scheme: the desktop's handler for it, if the user agrees
};

// The scheme of an absolute address, in lower case ("mailto" of "MailTo:x"); empty when there is none.
std::string addressScheme(std::string_view address);

AddressUse addressUse(std::string_view address);
