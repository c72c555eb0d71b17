"""The test's own site on 127.0.0.1:47613 (Python's http.server in a thread),
and the pages it serves, which report what they saw back to it."""

import http.server
import json
import threading
import time
import urllib.parse

SITE_PORT = 47613
SITE_URL = "http://127.0.0.1:%d/" % SITE_PORT
# A second origin of the same site (another port, the same pages), for what a
# page of another origin may or may not do.
OTHER_PORT = 47614
OTHER_URL = "http://127.0.0.1:%d/" % OTHER_PORT


class Site:
    """The test's site on 127.0.0.1:47613 (and the same pages on 47614, the
    other origin). `routes` maps a path to a page: a dict with "body" (text or
    bytes), optional "headers" and "type", or "empty" for a server that answers
    nothing, or "handle", a function given the request handler that writes the
    whole answer itself. Pages report what they saw with a POST to /report (a
    JSON object with a "kind"), which the test reads with wait_for; each report
    and request carries the "port" it came to. A report from a page served
    before the last serve() is dropped."""

    def __init__(self):
        self.lock = threading.Condition()
        self.routes = {}
        self.reports = []
        self.requests = []
        self.servers = []
        # Which serve() a page came from: a report a page of an earlier test
        # sends late (a pagehide of a client that is closing) is not this test's.
        self.generation = 0

    def start(self):
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?")[0]
                with site.lock:
                    site.requests.append({"t": time.monotonic(), "path": path, "query": self.path,
                                          "port": self.server.server_address[1],
                                          "cookie": self.headers.get("Cookie", "")})
                    site.lock.notify_all()
                    page = site.routes.get(path)
                    generation = site.generation
                if page is None:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if page.get("empty"):      # a server that answers nothing at all
                    self.close_connection = True
                    return
                if "handle" in page:
                    page["handle"](self)
                    return
                body = page["body"]
                if isinstance(body, str):
                    body = fill_serve_mark(body, generation).encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", page.get("type", "text/html; charset=utf-8"))
                self.send_header("Cache-Control", "no-store")
                for name, value in page.get("headers", []):
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                try:
                    report = json.loads(body.decode("utf-8", "replace"))
                except ValueError:
                    report = {"kind": "unreadable", "body": body[:200].decode("utf-8", "replace")}
                report["t"] = time.monotonic()
                report["port"] = self.server.server_address[1]
                served = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get("serve", [""])[0]
                with site.lock:
                    # A page written by a "handle" of its own still holds the mark: kept.
                    if not served.isdigit() or served == str(site.generation):
                        site.reports.append(report)
                        site.lock.notify_all()
                self.send_response(204)
                self.send_header("Content-Length", "0")
                self.end_headers()

        class Server(http.server.ThreadingHTTPServer):
            allow_reuse_address = True
            daemon_threads = True

        for port in (SITE_PORT, OTHER_PORT):
            server = Server(("127.0.0.1", port), Handler)
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self.servers.append(server)

    def stop(self):
        """Closes the ports: a client asking now is refused."""
        for server in self.servers:
            server.shutdown()
            server.server_close()
        self.servers = []

    def serve(self, routes):
        """New pages, and no reports or requests from before."""
        with self.lock:
            self.routes = dict(routes)
            self.reports = []
            self.requests = []
            self.generation += 1

    def wait_for(self, kind, timeout, count=1):
        """The first `count` reports of this kind, or as many as came in time."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                found = [r for r in self.reports if r.get("kind") == kind]
                left = deadline - time.monotonic()
                if len(found) >= count or left <= 0:
                    return found
                self.lock.wait(left)

    def got(self, kind):
        with self.lock:
            return [r for r in self.reports if r.get("kind") == kind]

    def wait_for_visit(self, path, timeout, count=1):
        """The first `count` requests for `path`, or as many as came in time."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                found = [r for r in self.requests if r["path"] == path]
                left = deadline - time.monotonic()
                if len(found) >= count or left <= 0:
                    return found
                self.lock.wait(left)

    def visits(self, path="/"):
        with self.lock:
            return [r for r in self.requests if r["path"] == path]


# The pages' way of telling the test what they saw. Pages are served with a
# strict policy of their own (inline scripts and same-origin requests only),
# like the intro's, so the document script and the replies must work under it.
STRICT_POLICY = ("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'; style-src 'unsafe-inline'")

# Put in a page's text where it is served, by the number of the serve() it belongs to.
SERVE_MARK = "__SERVE__"


def fill_serve_mark(text, generation):
    return text.replace(SERVE_MARK, str(generation))


REPORT_SCRIPT = """
function report(kind, fields) {
  const body = JSON.stringify(Object.assign({ kind: kind, at: performance.now() }, fields || {}));
  return fetch('/report?serve=%s', { method: 'POST', body: body, keepalive: true });
}
""" % SERVE_MARK

# What the first inline script of a page sees of the document script.
DOCUMENT_SCRIPT_CHECK = """
const documentScript = {
  external: typeof window.external === 'object' && window.external !== null &&
            Object.keys(window.external).join(',') === 'invoke' ? String(window.external.invoke) : null,
  webview: typeof (window.chrome && window.chrome.webview && window.chrome.webview.postMessage),
};
"""


def page(script, head="", headers=(STRICT_POLICY,)):
    """A page of the site whose first script reads the document script's work."""
    body = ("<!doctype html><html><head><meta charset=\"utf-8\"><title>site</title><script>" +
            DOCUMENT_SCRIPT_CHECK + REPORT_SCRIPT + "</script>" + head +
            "</head><body style=\"background:#ffffff\"><h1>site</h1><script>" + script +
            "</script></body></html>")
    return {"body": body, "headers": list(headers)}
