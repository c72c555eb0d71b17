/* Loaded into the client by the end-to-end tests (LD_PRELOAD): each time a
   web view finishes a load, one line with the page and the view's settings as
   the engine holds them is appended to the file KORVANE_SETTINGS_PROBE names:

       <view> TAB <address> TAB developer-extras=<0|1>

   The hook goes in right after GTK starts, before the client makes a view.
   Nothing here changes what the client does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static char* probe_path;

/* The web and network processes inherit the environment: they must not load
   this library too. */
__attribute__((constructor)) static void take_the_path(void) {
    const char* path = getenv("KORVANE_SETTINGS_PROBE");
    probe_path = path ? strdup(path) : NULL;
    unsetenv("LD_PRELOAD");
}

static gboolean on_load_changed(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data) {
    (void)hint;
    (void)data;
    if (count < 2 || g_value_get_enum(&values[1]) != WEBKIT_LOAD_FINISHED) return TRUE;
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    const char* uri = webkit_web_view_get_uri(view);
    FILE* out = fopen(probe_path, "a");
    if (!out) return TRUE;
    fprintf(out, "%p\t%s\tdeveloper-extras=%d\n", (void*)view, uri ? uri : "",
            webkit_settings_get_enable_developer_extras(settings) ? 1 : 0);
    fclose(out);
    return TRUE;  // stays for every later load
}

gboolean gtk_init_check(int* argc, char*** argv) {
    gboolean (*real)(int*, char***) = (gboolean (*)(int*, char***))dlsym(RTLD_NEXT, "gtk_init_check");
    gboolean started = real(argc, argv);
    static gboolean hooked = FALSE;
    if (started && probe_path && !hooked) {
        hooked = TRUE;
        g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
        g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, on_load_changed,
                                   NULL, NULL);
    }
    return started;
}
