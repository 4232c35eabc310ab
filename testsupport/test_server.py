"""What the throw-away test servers (ftp_server.py, sftp_server.py) share: their common command
line, the event log and the way they start and end.

Every server takes ROOT USER PASSWORD ... LOG and the quirks --refuse, --drop and --full by file
name, prints "PORT <n>" on stdout once it listens, and ends when its stdin closes (the test is
gone) or after two minutes, whichever comes first, so it never outlives a test run.
"""

import argparse
import os
import signal
import sys
import threading

LIFETIME_SECONDS = 120


def arguments(*positional):
    """A parser for ROOT USER PASSWORD, then `positional`, then LOG, with the shared quirks."""
    parser = argparse.ArgumentParser()
    for name in ("root", "user", "password") + positional + ("log_path",):
        parser.add_argument(name)
    for quirk in ("--refuse", "--drop", "--full"):
        parser.add_argument(quirk, action="append", default=[])
    return parser


class EventLog:
    """Appends one line per event to the log file; safe from any thread."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def __call__(self, line):
        with self.lock, open(self.path, "a", encoding="utf-8") as log_file:
            log_file.write(line + "\n")


def end_with_the_test():
    """Ends the process when stdin closes or the lifetime is up, whatever the server is doing."""

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    signal.signal(signal.SIGALRM, lambda *_: os._exit(0))
    signal.alarm(LIFETIME_SECONDS)


def announce_port(port):
    print("PORT %d" % port, flush=True)
