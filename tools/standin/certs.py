"""Certificates of the stand-in service, made with the openssl command on first use and cached.

The cache directory holds:
  ca.pem, ca.key                 the test authority a test build of the installer trusts
  server.pem, server.key         for 127.0.0.1 and localhost, issued by the test authority
                                 (127.0.0.1 also as a DNS name: Schannel's host check in libcurl
                                 reads only DNS names)
  wronghost.pem, wronghost.key   issued by the test authority for another host name only
  rogue-ca.pem, rogue-ca.key     an authority nobody trusts
  untrusted.pem, untrusted.key   for 127.0.0.1, issued by the rogue authority
  publisher.pem, publisher.key   code signing, "Vexmora Test Publisher", issued by the test authority:
                                 signs the installer and the setup programs of test builds
  other-publisher.pem, .key      code signing, "Other Test Publisher", same authority: a signer that
                                 a build pinned to the publisher must refuse
  expired-publisher.pem, .key    code signing, "Expired Test Publisher", same authority, valid for
                                 one second from the authority's start: any signature made with it
                                 now is made after it expired
  version                        the layout of this set; another one is made anew
Run as a program, it prints the SHA-256 thumbprint of one of them (the digest of its DER form, as 64
uppercase hexadecimal digits), for pinning a signer at build time:
  certs.py [--cert-dir DIR] --thumbprint publisher
Several processes may start at once: creation happens under a file lock and every file is moved into
place only when complete.
"""

import argparse
import fcntl
import hashlib
import os
import ssl
import subprocess
import sys
import tempfile
import time

CA_DAYS = 3650
LEAF_DAYS = 800
# Leaf certificates are made anew when they would expire within this many seconds.
RENEW_BEFORE = 30 * 24 * 3600

VERSION = "3"
LOCAL_NAMES = "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost"
SERVER_EXTENSIONS = ("basicConstraints=critical,CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectKeyIdentifier=hash\n"
                     "authorityKeyIdentifier=keyid\n")
CODE_SIGNING_EXTENSIONS = ("basicConstraints=critical,CA:FALSE\n"
                           "keyUsage=critical,digitalSignature\n"
                           "extendedKeyUsage=codeSigning\n"
                           "subjectKeyIdentifier=hash\n"
                           "authorityKeyIdentifier=keyid\n")
# Code-signing certificates of the test authority: name -> subject.
SIGNERS = {
    "publisher": "/CN=Vexmora Test Publisher",
    "other-publisher": "/CN=Other Test Publisher",
    "expired-publisher": "/CN=Expired Test Publisher",
}
# Leaves checked for renewal; the expired signer is expired on purpose.
RENEWED = ["server", "wronghost", "untrusted", "publisher", "other-publisher"]
FILES = ["ca.pem", "ca.key", "rogue-ca.pem", "rogue-ca.key"] + [
    name + suffix for name in ["server", "wronghost", "untrusted", *SIGNERS] for suffix in (".pem", ".key")]
# "openssl ca" issues the certificate whose dates are set by hand (openssl x509 only counts days from now).
CA_CONFIG = """[ca]
default_ca = issuer
[issuer]
database = index.txt
serial = serial
new_certs_dir = .
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
"""


def default_dir():
    cache = os.environ.get("VEXMORA_CACHE")
    if not cache:
        base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        cache = os.path.join(base, "vexmora")
    return os.path.join(cache, "standin")


def _openssl(*args, cwd):
    return subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True, text=True,
                          timeout=120).stdout


def _make_authority(work, name, subject):
    _openssl("req", "-x509", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256",
             "-keyout", name + ".key", "-out", name + ".pem", "-days", str(CA_DAYS), "-subj", subject,
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             "-addext", "subjectKeyIdentifier=hash", cwd=work)


def _make_leaf(work, name, authority, subject, extensions, dates=None):
    """A key and certificate issued by authority; dates: (notBefore, notAfter) in seconds since the
    epoch, else LEAF_DAYS from now."""
    ext = os.path.join(work, name + ".ext")
    with open(ext, "w") as f:
        f.write(extensions)
    _openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256", "-keyout", name + ".key",
             "-out", name + ".csr", "-subj", subject, cwd=work)
    if dates is None:
        _openssl("x509", "-req", "-sha256", "-in", name + ".csr", "-CA", authority + ".pem",
                 "-CAkey", authority + ".key", "-CAcreateserial", "-days", str(LEAF_DAYS),
                 "-extfile", name + ".ext", "-out", name + ".pem", cwd=work)
        return
    with open(os.path.join(work, "ca.cnf"), "w") as f:
        f.write(CA_CONFIG)
    open(os.path.join(work, "index.txt"), "w").close()
    start, end = (time.strftime("%Y%m%d%H%M%SZ", time.gmtime(t)) for t in dates)
    _openssl("ca", "-batch", "-config", "ca.cnf", "-cert", authority + ".pem", "-keyfile", authority + ".key",
             "-in", name + ".csr", "-out", name + ".pem", "-notext", "-rand_serial", "-extfile", name + ".ext",
             "-startdate", start, "-enddate", end, cwd=work)


def _not_before(work, name):
    text = _openssl("x509", "-noout", "-startdate", "-in", name + ".pem", cwd=work)
    return ssl.cert_time_to_seconds(text.strip().partition("=")[2])


def _make_expired_signer(work, name, subject):
    """A signer valid for one second from the test authority's start, so its validity lies inside the
    authority's and has ended before anything is signed with it."""
    start = _not_before(work, "ca")
    _make_leaf(work, name, "ca", subject, CODE_SIGNING_EXTENSIONS, (start, start + 1))
    time.sleep(max(0.0, start + 2 - time.time()))


def _usable(directory):
    if not all(os.path.isfile(os.path.join(directory, f)) for f in FILES + ["version"]):
        return False
    with open(os.path.join(directory, "version")) as f:
        if f.read().strip() != VERSION:
            return False
    for leaf in RENEWED:
        check = subprocess.run(["openssl", "x509", "-checkend", str(RENEW_BEFORE), "-noout",
                                "-in", os.path.join(directory, leaf + ".pem")], capture_output=True)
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
            _make_leaf(work, "server", "ca", "/CN=Vexmora stand-in server",
                       SERVER_EXTENSIONS + "subjectAltName=" + LOCAL_NAMES + "\n")
            _make_leaf(work, "wronghost", "ca", "/CN=Vexmora stand-in wronghost",
                       SERVER_EXTENSIONS + "subjectAltName=DNS:other.vexmora.example\n")
            _make_leaf(work, "untrusted", "rogue-ca", "/CN=Vexmora stand-in untrusted",
                       SERVER_EXTENSIONS + "subjectAltName=" + LOCAL_NAMES + "\n")
            for name in ("publisher", "other-publisher"):
                _make_leaf(work, name, "ca", SIGNERS[name], CODE_SIGNING_EXTENSIONS)
            _make_expired_signer(work, "expired-publisher", SIGNERS["expired-publisher"])
            with open(os.path.join(work, "version"), "w") as f:
                f.write(VERSION + "\n")
            # The authority goes last, so a reader never pairs a new authority with old leaves.
            for name in sorted(FILES + ["version"], key=lambda f: f == "ca.pem"):
                os.replace(os.path.join(work, name), os.path.join(directory, name))
    return directory


def thumbprint(path):
    """SHA-256 of the DER form of the first certificate of a PEM file, in uppercase hexadecimal."""
    with open(path) as f:
        text = f.read()
    end = "-----END CERTIFICATE-----"
    first = text[text.index("-----BEGIN CERTIFICATE-----"):text.index(end) + len(end)]
    return hashlib.sha256(ssl.PEM_cert_to_DER_cert(first)).hexdigest().upper()


def main():
    parser = argparse.ArgumentParser(description="Makes the stand-in's certificates (when needed) and "
                                     "prints the SHA-256 thumbprint of one, in uppercase hexadecimal.")
    parser.add_argument("--cert-dir", default=default_dir(), help="certificate cache (default: %(default)s)")
    parser.add_argument("--thumbprint", required=True, metavar="NAME",
                        choices=sorted(f[:-4] for f in FILES if f.endswith(".pem")),
                        help="a certificate of the set: %(choices)s")
    args = parser.parse_args()
    print(thumbprint(os.path.join(ensure(args.cert_dir), args.thumbprint + ".pem")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
