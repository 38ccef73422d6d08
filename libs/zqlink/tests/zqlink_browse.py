"""The receiver's side of the advert test, run inside the test's namespace:
browses "_zqlink._tcp.local." on ADDRESS's interface with python3-zeroconf and
prints one line per event:
  found NAME PORT V SERVER ADDRESSES
  removed NAME
"""
import socket
import sys

from zeroconf import IPVersion, ServiceBrowser, ServiceListener, Zeroconf

TYPE = "_zqlink._tcp.local."


class Listener(ServiceListener):
    def add_service(self, zc, type_, name):
        info = zc.get_service_info(type_, name, timeout=10000)
        if info is None:
            print("unresolved", name, flush=True)
            return
        addresses = ",".join(socket.inet_ntoa(a) for a in info.addresses)
        v = info.properties.get(b"v", b"").decode()
        print("found", name, info.port, v, info.server, addresses, flush=True)

    def remove_service(self, zc, type_, name):
        print("removed", name, flush=True)

    def update_service(self, zc, type_, name):
        pass


zc = Zeroconf(interfaces=[sys.argv[1]], ip_version=IPVersion.V4Only)
browser = ServiceBrowser(zc, TYPE, Listener())
print("ready", flush=True)
sys.stdin.read()
zc.close()
