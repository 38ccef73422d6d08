"""The other side of the discovery tests, run inside a test's namespace.

  mdns_peer.py publish ADDRESS    a Stage machine on ADDRESS, driven by lines on stdin:
      "publish NAME|ID|WIFI|ADDR,ADDR"   registers (or replaces) the instance
      "withdraw"                          unregisters it
  mdns_peer.py listen ADDRESS     counts mDNS packets naming "_stagelink" on ADDRESS's
                                  interface; "count" on stdin prints the count

Every command is answered with one line on stdout.
"""
import socket
import struct
import sys
import threading

TYPE = "_stagelink._tcp.local."


def publish(address):
    from zeroconf import IPVersion, ServiceInfo, Zeroconf

    zc = Zeroconf(interfaces=[address], ip_version=IPVersion.V4Only)
    info = None
    print("ready", flush=True)
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        if command == "publish":
            name, id_, wifi, addrs = rest.split("|")
            new = ServiceInfo(
                TYPE,
                "Main Stage." + TYPE,
                addresses=[socket.inet_aton(a) for a in addrs.split(",")],
                port=7422,
                properties={"name": name, "id": id_, "wifi": wifi},
                server="stage-peer.local.",
            )
            if info is None:
                zc.register_service(new)
            else:
                zc.update_service(new)
            info = new
        elif command == "withdraw" and info is not None:
            zc.unregister_service(info)
            info = None
        print("ok", flush=True)
    zc.close()


def listen(address):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    sock.bind(("0.0.0.0", 5353))
    group = struct.pack("4s4s", socket.inet_aton("224.0.0.251"), socket.inet_aton(address))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, group)
    count = 0
    lock = threading.Lock()

    def receive():
        nonlocal count
        while True:
            data = sock.recv(9000)
            if b"_stagelink" in data:
                with lock:
                    count += 1

    threading.Thread(target=receive, daemon=True).start()
    print("ready", flush=True)
    for line in sys.stdin:
        with lock:
            print(count, flush=True)


if __name__ == "__main__":
    {"publish": publish, "listen": listen}[sys.argv[1]](sys.argv[2])
