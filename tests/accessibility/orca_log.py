#!/usr/bin/python3
"""Runs Orca with its debug log on a terminal of its own and copies the log to a file as it
comes: to a file Orca writes its log in blocks, so what it said shows only much later.

   orca_log.py LOG_FILE

Ends Orca when it is ended itself.
"""
import os
import pty
import signal
import subprocess
import sys

master, slave = pty.openpty()
orca = subprocess.Popen(["orca", "-d", "speech", "-d", "braille",
                         "--debug-file", os.ttyname(slave)])


def end(*_):
    orca.terminate()
    try:
        orca.wait(timeout=5)
    except subprocess.TimeoutExpired:
        orca.kill()
    sys.exit(0)


signal.signal(signal.SIGTERM, end)
with open(sys.argv[1], "wb") as log:
    while orca.poll() is None:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        log.write(data)
        log.flush()
end()
