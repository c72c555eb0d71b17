/*
 * Appends the runtime's download address to a fixed Turkish message.
 */
#include "client/start_failure.h"

#include "build_config.h"

std::string startFailureText() {
    std::string text = "Korvane başlatılamadı. Microsoft Edge WebView2 Runtime kurulu olmalıdır. ";
    text += runtimeDownloadURL;
    return text;
}
