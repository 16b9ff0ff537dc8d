"""Certificates of the stand-in service, made with the openssl command on first use and cached.

The cache directory holds:
  ca.pem, ca.key                 the test authority a test build of the installer trusts
  server.pem, server.key         for 127.0.0.1 and localhost, issued by the test authority
                                 (127.0.0.1 also as a DNS name: Schannel's host check in libcurl
                                 reads only DNS names)
  wronghost.pem, wronghost.key   issued by the test authority for another host name only
  rogue-ca.pem, rogue-ca.key     an authority nobody trusts
  untrusted.pem, untrusted.key   for 127.0.0.1, issued by the rogue authority
  version                        the layout of this set; another one is made anew
Several processes may start at once: creation happens under a file lock and every file is moved into
place only when complete.
"""

import fcntl
import os
import subprocess
import tempfile

CA_DAYS = 3650
LEAF_DAYS = 800
# Leaf certificates are made anew when they would expire within this many seconds.
RENEW_BEFORE = 30 * 24 * 3600

VERSION = "2"
LOCAL_NAMES = "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost"
FILES = ["ca.pem", "ca.key", "server.pem", "server.key", "wronghost.pem", "wronghost.key",
         "rogue-ca.pem", "rogue-ca.key", "untrusted.pem", "untrusted.key"]


def default_dir():
    cache = os.environ.get("VEXMORA_CACHE")
    if not cache:
        base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        cache = os.path.join(base, "vexmora")
    return os.path.join(cache, "standin")


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True, timeout=120)


def _make_authority(work, name, subject):
    _openssl("req", "-x509", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256",
             "-keyout", name + ".key", "-out", name + ".pem", "-days", str(CA_DAYS), "-subj", subject,
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             "-addext", "subjectKeyIdentifier=hash", cwd=work)


def _make_leaf(work, name, authority, alt_names):
    ext = os.path.join(work, name + ".ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectKeyIdentifier=hash\n"
                "authorityKeyIdentifier=keyid\n"
                "subjectAltName=" + alt_names + "\n")
    _openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256", "-keyout", name + ".key",
             "-out", name + ".csr", "-subj", "/CN=Vexmora stand-in " + name, cwd=work)
    _openssl("x509", "-req", "-sha256", "-in", name + ".csr", "-CA", authority + ".pem",
             "-CAkey", authority + ".key", "-CAcreateserial", "-days", str(LEAF_DAYS),
             "-extfile", name + ".ext", "-out", name + ".pem", cwd=work)


def _usable(directory):
    if not all(os.path.isfile(os.path.join(directory, f)) for f in FILES + ["version"]):
        return False
    with open(os.path.join(directory, "version")) as f:
        if f.read().strip() != VERSION:
            return False
    for leaf in ("server.pem", "wronghost.pem", "untrusted.pem"):
        check = subprocess.run(["openssl", "x509", "-checkend", str(RENEW_BEFORE), "-noout",
                                "-in", os.path.join(directory, leaf)], capture_output=True)
        if check.returncode != 0:
            return False
    return True


def ensure(directory):
    """Makes the certificates in directory unless usable ones are there; returns the directory."""
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if _usable(directory):
            return directory
        with tempfile.TemporaryDirectory(dir=directory) as work:
            _make_authority(work, "ca", "/CN=Vexmora Stand-in Test Authority")
            _make_authority(work, "rogue-ca", "/CN=Vexmora Stand-in Rogue Authority")
            _make_leaf(work, "server", "ca", LOCAL_NAMES)
            _make_leaf(work, "wronghost", "ca", "DNS:other.vexmora.example")
            _make_leaf(work, "untrusted", "rogue-ca", LOCAL_NAMES)
            with open(os.path.join(work, "version"), "w") as f:
                f.write(VERSION + "\n")
            # The authority goes last, so a reader never pairs a new authority with old leaves.
            for name in sorted(FILES + ["version"], key=lambda f: f == "ca.pem"):
                os.replace(os.path.join(work, name), os.path.join(directory, name))
    return directory
