"""A loopback WebSocket server for the page's live connection: each client is
upgraded (the paths it asked for are kept in order), then hears the text
messages the test sends, until the test drops every connection (the socket
closes without a closing handshake, as a lost network leaves it)."""
import base64
import hashlib
import os
import socket
import ssl
import struct
import subprocess
import threading

_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def _frame(text):
    data = text.encode()
    if len(data) < 126:
        head = struct.pack("!BB", 0x81, len(data))
    else:
        head = struct.pack("!BBH", 0x81, 126, len(data))
    return head + data


class LiveSocket:
    """Serves wss with a certificate made for the run in `folder` (the page takes it as the session
    accepts test certificates)."""

    def __init__(self, folder):
        cert, key = os.path.join(folder, "live.pem"), os.path.join(folder, "live.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(cert, key)
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.origin = f"wss://127.0.0.1:{self._listener.getsockname()[1]}"
        self.url = self.origin + "/live"
        self._clients = []
        self._lock = threading.Condition()
        self.paths = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._upgrade, args=(client,), daemon=True).start()

    def _upgrade(self, plain):
        try:
            client = self._tls.wrap_socket(plain, server_side=True)
        except (OSError, ssl.SSLError):
            plain.close()
            return
        request = b""
        while b"\r\n\r\n" not in request:
            part = client.recv(4096)
            if not part:
                client.close()
                return
            request += part
        key = next(line.split(b":", 1)[1].strip() for line in request.split(b"\r\n")
                   if line.lower().startswith(b"sec-websocket-key:"))
        accept = base64.b64encode(hashlib.sha1(key + _GUID.encode()).digest()).decode()
        client.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        f"Sec-WebSocket-Accept: {accept}\r\n\r\n").encode())
        path = request.split(b"\r\n", 1)[0].split(b" ")[1].decode()
        with self._lock:
            self._clients.append(client)
            self.paths.append(path)
            self._lock.notify_all()

    def wait_upgrades(self, count, deadline):
        """Whether `count` connections in all were upgraded within `deadline` seconds."""
        with self._lock:
            return self._lock.wait_for(lambda: len(self.paths) >= count, deadline)

    def send(self, text):
        """Sends one text message to every open connection."""
        with self._lock:
            for client in self._clients:
                client.sendall(_frame(text))

    def drop(self):
        with self._lock:
            for client in self._clients:
                client.shutdown(socket.SHUT_RDWR)
                client.close()
            self._clients.clear()

    def close(self):
        self.drop()
        self._listener.close()
