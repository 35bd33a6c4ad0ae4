#!/usr/bin/env python3
"""Looks at a running program the way a screen reader does: through AT-SPI, the accessibility
bus of the Linux desktop (python3-gi with gir1.2-atspi-2.0). Run with the program's session
bus in DBUS_SESSION_BUS_ADDRESS.

  atspi_probe.py 0 ready                  starts the accessibility bus (D-Bus activation)
  atspi_probe.py PID tree                 the program's objects as JSON, one per line
  atspi_probe.py PID set-value NAME VALUE sets the value of the object named NAME
  atspi_probe.py PID press NAME           the Press action of the push button named NAME
  atspi_probe.py PID listen SECONDS       value and state change events as JSON lines, until
                                          SECONDS pass or standard input closes

Exit code 0 on success, 1 when the program or the object is not found, 3 when AT-SPI's Python
bindings are missing.
"""

import json
import sys
import warnings

# get_action_name and its kin are deprecated in newer AT-SPI for names Python cannot tell
# apart from the object's own get_name.
warnings.filterwarnings("ignore", category=DeprecationWarning)

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print(f"atspi_probe: no AT-SPI bindings: {error}", file=sys.stderr)
    sys.exit(3)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def describe(accessible):
    interfaces = accessible.get_interfaces()
    node = {
        "role": accessible.get_role_name(),
        "name": accessible.get_name(),
        "description": accessible.get_description(),
        "states": sorted(s.value_nick for s in accessible.get_state_set().get_states()),
    }
    if "Value" in interfaces:
        node["value"] = accessible.get_current_value()
        node["minimum"] = accessible.get_minimum_value()
        node["maximum"] = accessible.get_maximum_value()
    if "Action" in interfaces:
        node["actions"] = [accessible.get_action_name(i) for i in range(accessible.get_n_actions())]
    return node


def walk(accessible):
    yield accessible
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find(app, name):
    for accessible in walk(app):
        if accessible.get_name() == name:
            return accessible
    print(f"atspi_probe: nothing named {name!r}", file=sys.stderr)
    sys.exit(1)


def listen(pid, seconds):
    loop = GLib.MainLoop()

    def heard(event):
        try:
            source = event.source
            if source.get_process_id() != pid:
                return
            record = {"type": event.type, "name": source.get_name(), "detail1": event.detail1}
            if event.type.startswith("object:property-change:accessible-value"):
                record["value"] = source.get_current_value()
            print(json.dumps(record, ensure_ascii=False), flush=True)
        except GLib.Error:
            pass  # the object went away meanwhile

    listener = Atspi.EventListener.new(heard)
    listener.register("object:property-change:accessible-value")
    listener.register("object:state-changed")
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit() or False)
    print(json.dumps({"type": "listening"}), flush=True)
    loop.run()


def main():
    pid = int(sys.argv[1])
    command = sys.argv[2]
    if command == "ready":
        Atspi.get_desktop(0).get_child_count()
        return 0
    app = application(pid)
    if app is None:
        print(f"atspi_probe: no application with process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    if command == "tree":
        for accessible in walk(app):
            print(json.dumps(describe(accessible), ensure_ascii=False))
    elif command == "set-value":
        if not find(app, sys.argv[3]).set_current_value(float(sys.argv[4])):
            return 1
    elif command == "press":
        target = find(app, sys.argv[3])
        names = [target.get_action_name(i) for i in range(target.get_n_actions())]
        if "Press" not in names or not target.do_action(names.index("Press")):
            print(f"atspi_probe: {sys.argv[3]!r} has no Press action ({names})", file=sys.stderr)
            return 1
    elif command == "listen":
        listen(pid, float(sys.argv[3]))
    else:
        print(f"atspi_probe: unknown command {command!r}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
