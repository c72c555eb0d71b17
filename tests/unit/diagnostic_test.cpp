/*
 * Checks the exact bytes of diagnostic lines, hexadecimal codes and the start failure text.
 */
#include <gtest/gtest.h>

#include "client/text/diagnostic.h"

TEST(Diagnostic, LineFormat) {
    EXPECT_EQ(diagnosticLine({2026, 3, 7, 9, 5, 2}, "Result: 80070002"), "2026/03/07 09:05:02 Result: 80070002\n");
    // The year is padded to four digits, and an empty message still leaves the separating space.
    EXPECT_EQ(diagnosticLine({999, 12, 31, 23, 59, 59}, ""), "0999/12/31 23:59:59 \n");
}

TEST(Diagnostic, Hex32) {
    EXPECT_EQ(hex32(0x80070002u), "80070002");
    EXPECT_EQ(hex32(0), "00000000");
    EXPECT_EQ(hex32(0xABCDEFu), "00abcdef");
}

#include "client/start_failure.h"

TEST(StartFailure, MessageTextNamesTheDownloadPage) {
    // The literal is split before the d, which would otherwise extend the hex escape \xB1.
    EXPECT_EQ(startFailureText(),
              "Korvane ba\xC5\x9Flat\xC4\xB1lamad\xC4\xB1. Microsoft Edge WebView2 Runtime kurulu olmal\xC4\xB1" "d\xC4\xB1r. "
              "https://developer.microsoft.com/microsoft-edge/webview2/");
}
