#include "client/guarded.h"

#include <exception>
#include <string>

#include "client/text/diagnostic.h"

void reportCaughtException(std::string_view where) noexcept {
    try {
        std::string text(where);
        try {
            throw;
        } catch (const std::exception& caught) {
            text += ": ";
            text += caught.what();
        } catch (...) {
            text += ": an exception of unknown type";
        }
        writeDiagnostic(text);
    } catch (...) {
        // Out of memory even for the line: carrying on matters more than the line.
    }
}
