# The Debian packages the build and the tests need, by purpose.
build_packages=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev
                g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
# The Linux client: GTK 3, WebKitGTK and GStreamer with the elements the voice
# uses (giostreamsrc, wavparse, audioconvert, audioresample and the PulseAudio
# sink, pulsesink), and bubblewrap for WebKit's web process sandbox.
linux_packages=(pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libgstreamer1.0-dev
                gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
                bubblewrap xdg-dbus-proxy)
# Spell checking in text fields: WebKit finds its dictionaries through Enchant.
linux_packages+=(hunspell-en-us)
test_packages=(wine wine64 xvfb x11-utils chromium python3 clang libclang-rt-14-dev yamllint)
# The Linux end-to-end tests (tests/linux): the X server read and driven from
# Python and xdotool, a private sound server to record, a private loopback network.
test_packages+=(python3-xlib xdotool pulseaudio pulseaudio-utils iproute2)
# A private session bus (the one-client-per-profile tests, with dbus-send to ask it who is on
# it) and a stand-in notification service on it (tests/linux).
test_packages+=(dbus-daemon dbus-bin python3-dbus python3-gi)
# A self-signed certificate for the error page's untrusted-certificate case.
test_packages+=(openssl)
# Node.js may come from elsewhere than Debian; only ask for Debian's when there is none.
command -v node >/dev/null 2>&1 || test_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || test_packages+=(npm)
# The Debian package and its checks (tests/package/run; dpkg-dev for CPack's
# dpkg-shlibdeps), and the Linux benchmarks' window watching (python3-xlib).
package_packages=(dpkg-dev file lintian desktop-file-utils appstream python3-xlib imagemagick xvfb
                  iproute2 util-linux)
# hardening-check, for the packaged program's hardening.
package_packages+=(devscripts)
bench_packages=(rapidjson-dev)
# Only for making the committed assets again (client/resources/make_*.sh).
asset_packages=(librsvg2-bin espeak-ng sox)
