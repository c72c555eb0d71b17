"""A stand-in for the desktop's notification service (org.freedesktop.Notifications)
on a private session bus. Run as a program it owns the name and writes each call
it gets as a JSON line to a log; NotificationService starts it and reads the log,
and acts as the user: click(id) is a click on the notification's body."""

import json
import os
import subprocess
import sys
import time

from waiting import stop_process, wait_until

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
# The user's side, an interface of the stand-in's own.
USER = "com.korvane.test.NotificationUser"


class NotificationService:
    def __init__(self, bus, folder):
        os.makedirs(folder, exist_ok=True)
        self.bus = bus
        self.log_path = os.path.join(folder, "notifications.jsonl")
        self.stderr = open(os.path.join(folder, "notification-service.stderr"), "wb")
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__), self.log_path],
                                        env=dict(os.environ, **bus.env()), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)
        if not wait_until(lambda: self.calls("ready") or self.process.poll() is not None, 20, 0.05) or \
                self.process.poll() is not None:
            self.stop()
            raise RuntimeError("the stand-in notification service did not start")

    def calls(self, method=None):
        """The calls so far, each a dict with "method" and its arguments."""
        try:
            with open(self.log_path, encoding="utf-8") as log:
                found = [json.loads(line) for line in log if line.endswith("\n")]
        except FileNotFoundError:
            return []
        return [call for call in found if method is None or call["method"] == method]

    def wait_for(self, method, timeout, count=1):
        return wait_until(lambda: len(self.calls(method)) >= count and self.calls(method), timeout, 0.05) or []

    def click(self, notification_id):
        self.user_call("Click", "uint32:%d" % notification_id)

    def click_on_arrival(self):
        """From now on each notification is clicked as it arrives, before the
        service answers Notify with its number."""
        self.user_call("ClickOnArrival")

    def spoof_closed(self, notification_id):
        """NotificationClosed for the notification, sent by another peer on the bus than the service."""
        self.dbus_send("--type=signal", PATH, NAME + ".NotificationClosed", "uint32:%d" % notification_id, "uint32:2")

    def user_call(self, method, *arguments):
        self.dbus_send("--dest=" + NAME, "--type=method_call", PATH, USER + "." + method, *arguments)

    def dbus_send(self, *arguments):
        subprocess.run(["dbus-send", "--session"] + list(arguments),
                       env=dict(os.environ, **self.bus.env()), check=True, timeout=10)

    def stop(self):
        stop_process(self.process)
        self.stderr.close()


def serve(log_path):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    log = open(log_path, "a", encoding="utf-8")

    def write(method, **fields):
        log.write(json.dumps(dict(fields, method=method, t=round(time.monotonic(), 3))) + "\n")
        log.flush()

    class Service(dbus.service.Object):
        last_id = 0
        click_on_arrival = False

        @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
        def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
            Service.last_id += 1
            write("Notify", id=Service.last_id, app_name=str(app_name), app_icon=str(app_icon),
                  summary=str(summary), body=str(body), actions=[str(a) for a in actions],
                  hints={str(k): str(v) for k, v in hints.items()})
            if Service.click_on_arrival:  # the signal goes out before the answer
                self.ActionInvoked(Service.last_id, "default")
            return Service.last_id

        @dbus.service.method(NAME, in_signature="u")
        def CloseNotification(self, notification_id):
            write("CloseNotification", id=int(notification_id))
            self.NotificationClosed(notification_id, 3)

        @dbus.service.method(NAME, out_signature="as")
        def GetCapabilities(self):
            return ["actions", "body"]

        @dbus.service.method(NAME, out_signature="ssss")
        def GetServerInformation(self):
            return ("stand-in", "korvane tests", "1", "1.2")

        @dbus.service.signal(NAME, signature="us")
        def ActionInvoked(self, notification_id, action):
            pass

        @dbus.service.signal(NAME, signature="uu")
        def NotificationClosed(self, notification_id, reason):
            pass

        @dbus.service.method(USER, in_signature="u")
        def Click(self, notification_id):
            write("Click", id=int(notification_id))
            self.ActionInvoked(notification_id, "default")

        @dbus.service.method(USER)
        def ClickOnArrival(self):
            Service.click_on_arrival = True

    bus = dbus.SessionBus()
    owned = dbus.service.BusName(NAME, bus, do_not_queue=True)
    Service(owned, PATH)
    write("ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    serve(sys.argv[1])
