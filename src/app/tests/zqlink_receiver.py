"""A frame receiver as a user would write one, run inside the test's namespace:
finds "_zqlink._tcp.local." on ADDRESS's interface with python3-zeroconf,
connects, greets, then prints one line per frame:
  found NAME HOST PORT V
  reply HEX
  frame MAGIC FORMAT WIDTH HEIGHT LENGTH LEFT RIGHT
where LEFT and RIGHT are the BGR bytes in hex a little either side of the
centre of the middle row.
"""
import queue
import socket
import struct
import sys

from zeroconf import IPVersion, ServiceBrowser, ServiceListener, Zeroconf

TYPE = "_zqlink._tcp.local."
found = queue.Queue()


class Listener(ServiceListener):
    def add_service(self, zc, type_, name):
        info = zc.get_service_info(type_, name, timeout=10000)
        if info is not None and info.addresses:
            found.put((name, info))

    def remove_service(self, zc, type_, name):
        pass

    def update_service(self, zc, type_, name):
        pass


def exact(sock, size):
    data = bytearray()
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            raise EOFError("the sender closed the connection")
        data += chunk
    return bytes(data)


zc = Zeroconf(interfaces=[sys.argv[1]], ip_version=IPVersion.V4Only)
ServiceBrowser(zc, TYPE, Listener())
name, info = found.get(timeout=60)
host = socket.inet_ntoa(info.addresses[0])
print("found", name, host, info.port, info.properties.get(b"v", b"").decode(), flush=True)

sock = socket.create_connection((host, info.port), timeout=60)
sock.sendall(b"ZQLK" + struct.pack("<HH", 1, 0))
print("reply", exact(sock, 7).hex(), flush=True)
try:
    for _ in range(int(sys.argv[2])):
        magic, fmt, width, height, stamp, length = struct.unpack("<4sBIIQI", exact(sock, 25))
        pixels = exact(sock, length)
        row = height // 2 * width * 4
        left = row + (width // 2 - width // 16) * 4
        right = row + (width // 2 + width // 16) * 4
        print("frame", magic.decode(), fmt, width, height, length, pixels[left:left + 3].hex(),
              pixels[right:right + 3].hex(), flush=True)
except EOFError:
    # The test ends the studio once it has seen enough.
    print("ended", flush=True)
zc.close()
