#!/usr/bin/env python3
"""Our multicast DNS responder and browser against Avahi.

Two network namespaces joined by a veth pair stand for two computers on one
link: "peer" runs its own D-Bus and avahi-daemon (in private mounts, under
the host name avahi-peer), "host" runs mdns_tool (under orvelle-host).
Checks: our browse finds a service Avahi publishes; our announcement takes
"Name (2)" when Avahi holds the name, and a second one of ours "Name (3)";
avahi-browse resolves both with their addresses, ports and TXT; our browse
also hears our own; a goodbye withdraws the service from Avahi's view.

Usage: mdns_interop_test.py PATH_TO_MDNS_TOOL (as root; exit 77 = skipped)
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SERVICE = "_orvelle_collaboration._tcp"
NAME = "Orvelle Collaboration Server"
SKIPPED = 77


def run(*args, **options):
    return subprocess.run(args, check=True, **options)


def avahi_side():
    """Runs inside the peer namespace with private mounts: a small command
    loop over stdin for the driver."""
    run("hostname", "avahi-peer")
    for folder in ("/run/dbus", "/run/avahi-daemon"):
        os.makedirs(folder, exist_ok=True)
        run("mount", "-t", "tmpfs", "tmpfs", folder)
    # Both stay children of this process, which reaps them at the end.
    dbus = subprocess.Popen(["dbus-daemon", "--system", "--nofork", "--nopidfile"])
    while not os.path.exists("/run/dbus/system_bus_socket"):
        time.sleep(0.05)
    avahi = subprocess.Popen(["avahi-daemon", "--no-rlimits"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while subprocess.run(["avahi-daemon", "--check"]).returncode != 0:
        time.sleep(0.1)
    time.sleep(2)  # the daemon probes its own host name first
    publishers = []
    print("ready", flush=True)
    try:
        for line in sys.stdin:
            command, *args = line.rstrip("\n").split("\t")
            if command == "publish":
                publisher = subprocess.Popen(["avahi-publish", "-s", args[0], SERVICE, args[1], "path=/"],
                                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                publishers.append(publisher)
                print(publisher.stdout.readline().strip(), flush=True)
            elif command == "browse":
                found = subprocess.run(["avahi-browse", "-rpt", SERVICE], capture_output=True, text=True,
                                       timeout=60).stdout
                print(json.dumps(found.splitlines()), flush=True)
            elif command == "quit":
                break
    finally:
        for child in (*publishers, avahi, dbus):
            child.terminate()
            child.wait(10)


def unescape(text):
    """avahi-browse -p writes some characters as a backslash and three digits."""
    return re.sub(r"\\(\d{3})", lambda m: chr(int(m.group(1))), text)


class Link:
    """Two namespaces joined by a veth pair, removed again on exit."""

    def __init__(self):
        tag = f"orv{os.getpid() % 100000}"
        self.peer, self.host = f"{tag}p", f"{tag}h"
        subnet = f"10.231.{os.getpid() % 250}"
        self.peer_ip, self.host_ip = f"{subnet}.1", f"{subnet}.2"
        run("ip", "netns", "add", self.peer)
        run("ip", "netns", "add", self.host)
        run("ip", "link", "add", self.peer, "netns", self.peer, "type", "veth", "peer", "name", self.host,
            "netns", self.host)
        for ns, ip in ((self.peer, self.peer_ip), (self.host, self.host_ip)):
            run("ip", "-n", ns, "addr", "add", f"{ip}/24", "dev", ns)
            run("ip", "-n", ns, "link", "set", ns, "up")
            run("ip", "-n", ns, "link", "set", "lo", "up")

    def close(self):
        for ns in (self.peer, self.host):
            subprocess.run(["ip", "netns", "del", ns])

    def in_host(self, *args, **options):
        """A command in the host namespace, under its own host name."""
        script = 'hostname orvelle-host && exec "$0" "$@"'
        return ["ip", "netns", "exec", self.host, "unshare", "-u", "sh", "-c", script, *args]


class AvahiPeer:
    def __init__(self, link):
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", link.peer, "unshare", "-mu", "--propagation", "private",
             sys.executable, __file__, "--avahi-side"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.read() == "ready"

    def read(self):
        return self.process.stdout.readline().strip()

    def ask(self, *words):
        self.process.stdin.write("\t".join(words) + "\n")
        self.process.stdin.flush()
        return self.read()

    def resolved(self):
        """Avahi's resolved view of the service: instance name -> (address, port, txt)."""
        found = {}
        for line in json.loads(self.ask("browse")):
            fields = line.split(";")
            if fields[0] == "=" and fields[2] == "IPv4":
                found[unescape(fields[3])] = (fields[7], int(fields[8]), fields[9])
        return found

    def close(self):
        self.ask("quit")
        self.process.wait(30)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def discover(link, tool, seconds):
    out = subprocess.run(link.in_host(tool, "discover", str(seconds)), capture_output=True, text=True,
                         check=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def announce(link, tool, port):
    process = subprocess.Popen(link.in_host(tool, "announce", NAME, str(port)), stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline().strip()
    check(line.startswith("announced "), f"announcer said {line!r}")
    instance, host = line[len("announced "):].split("|")
    return process, instance, host


def main(tool):
    needed = ("ip", "unshare", "dbus-daemon", "avahi-daemon", "avahi-browse", "avahi-publish")
    if os.geteuid() != 0 or any(shutil.which(program) is None for program in needed):
        print("skipped: needs root, iproute2, dbus and avahi")
        return SKIPPED
    link = Link()
    announcers = []
    peer = None
    try:
        peer = AvahiPeer(link)
        published = peer.ask("publish", NAME, "2222")
        check(NAME in published, f"avahi-publish said {published!r}")

        found = discover(link, tool, 4)
        check({"name": "avahi-peer.local", "ip": link.peer_ip, "port": 2222} in found,
              f"our browse did not find Avahi's service: {found}")

        first, first_name, host = announce(link, tool, 45678)
        announcers.append(first)
        check(first_name == f"{NAME} (2)", f"first announcement took {first_name!r} beside Avahi's")
        check(host == "orvelle-host.local", f"host name {host!r}")
        second, second_name, _ = announce(link, tool, 45679)
        announcers.append(second)
        check(second_name == f"{NAME} (3)", f"second announcement took {second_name!r}")

        resolved = peer.resolved()
        check(resolved.get(first_name) == (link.host_ip, 45678, '"path=/"'), f"avahi-browse saw {resolved}")
        check(resolved.get(second_name) == (link.host_ip, 45679, '"path=/"'), f"avahi-browse saw {resolved}")

        found = discover(link, tool, 4)
        check({"name": "orvelle-host.local", "ip": link.host_ip, "port": 45678} in found,
              f"our browse did not hear our own announcement: {found}")

        first.send_signal(signal.SIGTERM)
        first.wait(10)
        time.sleep(2)
        resolved = peer.resolved()
        check(first_name not in resolved and second_name in resolved, f"after a goodbye avahi-browse saw {resolved}")
        print("ok")
        return 0
    finally:
        for announcer in announcers:
            if announcer.poll() is None:
                announcer.send_signal(signal.SIGTERM)
                announcer.wait(10)
        if peer:
            peer.close()
        link.close()


if __name__ == "__main__":
    if sys.argv[1:] == ["--avahi-side"]:
        avahi_side()
    else:
        sys.exit(main(sys.argv[1]))
