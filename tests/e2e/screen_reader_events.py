"""Listens on the accessibility bus for value changes for a while, and prints each one's
source (the object's path), one a line, after a line "ready" once it listens.

Usage: python3 screen_reader_events.py SECONDS
"""

import sys

import pyatspi
from gi.repository import GLib


def changed(event):
    # The sender is busy while a load runs and cannot be asked about the object then: the
    # path is what the event itself carries.
    print(event.source.path, flush=True)


pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-value")
print("ready", flush=True)
GLib.timeout_add(int(float(sys.argv[1]) * 1000), pyatspi.Registry.stop)
pyatspi.Registry.start()
