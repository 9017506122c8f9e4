#!/usr/bin/env python3
"""A deliberately misbehaving JSON-RPC server on 127.0.0.1 for client drills.

Every request is answered according to MODE (the request itself is read and
ignored). Runs until interrupted, or for --seconds.

  nested N        {"result": [[[...]]]} nested N levels
  big-array MB    {"result": [0,0,0,...]} of about MB megabytes
  big-string MB   {"result": "xxx..."} of about MB megabytes
  silent          accepts the connection, reads the request, never answers
  long-header KB  a status line and one header line of KB kilobytes
  redirect URL    302 Found with Location: URL
  wrong-id        {"result": true, "id": 7}

With --no-length, bodies carry no Content-Length and end with the connection.

Example (peak memory of the CLI for a 100 MB reply):
  scripts/hostile-server.py --port 38200 big-array 100 &
  /usr/bin/time -v halvetra-cli --port 38200 call HVT_GetKernelVersion
"""
import argparse
import socket
import threading
import time


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return False
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            return False
        body += chunk
    return True


NO_LENGTH = False


def send_json(conn, body, extra=b""):
    if NO_LENGTH:
        # The body ends when the connection closes: no size known in advance.
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n" +
                     extra + b"\r\n")
    else:
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                     str(len(body)).encode() + b"\r\n" + extra + b"\r\n")
    view = memoryview(body)
    for i in range(0, len(body), 1 << 20):
        conn.sendall(view[i:i + (1 << 20)])
    if NO_LENGTH:
        raise OSError("closing after a body without length")


def serve(conn, args):
    try:
        while read_request(conn):
            mode, value = args.mode, args.value
            if mode == "nested":
                n = int(value)
                send_json(conn, b'{"jsonrpc":"2.0","id":1,"result":' + b"[" * n + b"]" * n + b"}")
            elif mode == "big-array":
                n = int(float(value) * 1e6) // 2
                send_json(conn, b'{"jsonrpc":"2.0","id":1,"result":[' + b"0," * n + b'0]}')
            elif mode == "big-string":
                n = int(float(value) * 1e6)
                send_json(conn, b'{"jsonrpc":"2.0","id":1,"result":"' + b"x" * n + b'"}')
            elif mode == "silent":
                while conn.recv(65536):
                    pass
                return
            elif mode == "long-header":
                conn.sendall(b"HTTP/1.1 200 OK\r\nX-Filler: " + b"a" * (int(value) * 1024) + b"\r\n")
                time.sleep(1)
                return
            elif mode == "redirect":
                conn.sendall(b"HTTP/1.1 302 Found\r\nLocation: " + value.encode() +
                             b"\r\nContent-Length: 0\r\n\r\n")
            elif mode == "wrong-id":
                send_json(conn, b'{"jsonrpc":"2.0","id":7,"result":true}')
    except OSError:
        pass
    finally:
        conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--seconds", type=float, default=0, help="stop after this long (0: never)")
    parser.add_argument("--no-length", action="store_true",
                        help="send bodies without Content-Length, ended by closing the connection")
    parser.add_argument("mode")
    parser.add_argument("value", nargs="?", default="")
    args = parser.parse_args()
    global NO_LENGTH
    NO_LENGTH = args.no_length
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(16)
    server.settimeout(0.5)
    deadline = time.monotonic() + args.seconds if args.seconds else None
    while deadline is None or time.monotonic() < deadline:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        conn.settimeout(None)
        threading.Thread(target=serve, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    main()
