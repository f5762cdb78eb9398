#!/usr/bin/env python3
"""Runs Debian's firefox-esr headless on a profile folder for the tests.

  firefox_profile.py PROFILE [--import] [--timeout SECONDS] [--ready FILE --until FILE]

Writes the profile's user.js (quiet, offline: every proxy points at 127.0.0.1
port 9; Marionette on a free local port), starts Firefox, waits through
Marionette on localhost until it runs (and, with --import, until its start-up
import of PROFILE/bookmarks.html is done), with --ready makes FILE and waits until the --until FILE is there, then
quits it cleanly so that it
exports its bookmarks to PROFILE/bookmarks.html. GLEANFOLD_TEST_FIREFOX names
another Firefox program to run (an older build, unpacked somewhere). A Firefox that does not get
there in time is killed and the helper fails, saying where it stopped; when Firefox fails, the
helper's message ends with the last lines Firefox printed (all of it is in PROFILE/firefox-test.log).
"""

import argparse
import json
import os
import signal
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_prefs(profile, port, import_html):
    prefs = {
        "browser.places.importBookmarksHTML": import_html,
        "browser.bookmarks.restore_default_bookmarks": False,
        "browser.bookmarks.autoExportHTML": True,
        "marionette.port": port,
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.page": 0,
        "browser.startup.homepage_override.mstone": "ignore",
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.enabled": False,
        "app.update.enabled": False,
        "app.normandy.enabled": False,
        "network.proxy.type": 1,
        "network.proxy.http": "127.0.0.1",
        "network.proxy.http_port": 9,
        "network.proxy.ssl": "127.0.0.1",
        "network.proxy.ssl_port": 9,
        "network.proxy.socks": "127.0.0.1",
        "network.proxy.socks_port": 9,
        "network.proxy.no_proxies_on": "",
        "network.dns.disablePrefetch": True,
        "browser.safebrowsing.update.enabled": False,
        "extensions.update.enabled": False,
        # Quit within seconds of a new profile's first start, Firefox 140 could
        # hang in its shutdown and crash itself 60 s later: Nimbus, still
        # copying its enrollments into the profiles datastore, opened it again
        # after the datastore had closed, and nothing closed it then.
        "nimbus.profilesdatastoreservice.enabled": False,
        # Firefox's own messages reach its log, such as the shutdown time-out
        # naming what it waited for.
        "browser.dom.window.dump.enabled": True,
    }
    with open(os.path.join(profile, "user.js"), "w") as f:
        for name, value in prefs.items():
            f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))


def last_words(path, count=25):
    """The end of what Firefox printed, for the helper's failure message."""
    with open(path, errors="replace") as f:
        lines = f.read().splitlines()
    return "\n".join(["Firefox's log, " + path + ", ends:"] + lines[-count:])


class Marionette:
    def __init__(self, port, deadline, firefox):
        self.deadline = deadline
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                # A Firefox that died at its start is told at once, not at the time-out.
                if firefox.poll() is not None:
                    raise RuntimeError("it exited with status %d" % firefox.returncode)
                if time.time() > deadline:
                    raise TimeoutError("Marionette never listened on 127.0.0.1:%d" % port)
                time.sleep(0.2)
        self.sock.settimeout(max(1.0, deadline - time.time()))
        self.buffer = b""
        self.next_id = 1
        self.read()  # the server's greeting

    def read(self):
        while b":" not in self.buffer:
            self.fill()
        length, _, rest = self.buffer.partition(b":")
        self.buffer = rest
        while len(self.buffer) < int(length):
            self.fill()
        message = self.buffer[: int(length)]
        self.buffer = self.buffer[int(length):]
        return json.loads(message)

    def fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise ConnectionError("Marionette closed the connection")
        self.buffer += chunk

    def command(self, name, params):
        message_id = self.next_id
        self.next_id += 1
        data = json.dumps([0, message_id, name, params]).encode()
        self.sock.sendall(b"%d:%s" % (len(data), data))
        while True:
            reply = self.read()
            if reply[0] == 1 and reply[1] == message_id:
                if reply[2]:
                    raise RuntimeError("%s failed: %s" % (name, reply[2]))
                return reply[3]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("profile")
    parser.add_argument("--import", dest="import_html", action="store_true")
    parser.add_argument("--timeout", type=float, default=90)
    parser.add_argument("--ready")
    parser.add_argument("--until")
    args = parser.parse_args()

    deadline = time.time() + args.timeout
    port = free_port()
    write_prefs(args.profile, port, args.import_html)
    log_path = os.path.join(args.profile, "firefox-test.log")
    log = open(log_path, "w")
    program = os.environ.get("GLEANFOLD_TEST_FIREFOX") or "firefox-esr"
    firefox = subprocess.Popen(
        [program, "--headless", "--no-remote", "--profile", args.profile,
         "--marionette", "-remote-allow-system-access", "about:blank"],
        stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
        env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1"))
    stage = "starting"
    try:
        client = Marionette(port, deadline, firefox)
        stage = "opening a session"
        client.command("WebDriver:NewSession", {"capabilities": {}})
        client.command("Marionette:SetContext", {"value": "chrome"})
        if args.import_html:
            stage = "importing bookmarks.html"
            # Firefox clears the preference once its start-up import is done.
            while client.command("WebDriver:ExecuteScript", {
                    "script": "return Services.prefs.getBoolPref("
                              "'browser.places.importBookmarksHTML', false);",
                    "args": []})["value"]:
                if time.time() > deadline:
                    raise TimeoutError("the import did not finish")
                time.sleep(0.2)
        if args.ready:
            open(args.ready, "w").close()
            stage = "waiting for " + args.until
            while not os.path.exists(args.until):
                if time.time() > deadline:
                    raise TimeoutError("%s never appeared" % args.until)
                time.sleep(0.1)
        stage = "quitting"
        try:
            client.command("Marionette:Quit", {"flags": ["eAttemptQuit"]})
        except ConnectionError:
            pass
        firefox.wait(timeout=max(1.0, deadline - time.time()))
    except Exception as error:  # noqa: BLE001 - every failure ends the run the same way
        try:
            os.killpg(firefox.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass  # it and all it started are gone already
        firefox.wait()
        sys.exit("firefox-esr failed while %s: %s\n%s" % (stage, error, last_words(log_path)))
    if firefox.returncode != 0:
        sys.exit("firefox-esr exited with status %d\n%s"
                 % (firefox.returncode, last_words(log_path)))


if __name__ == "__main__":
    main()
