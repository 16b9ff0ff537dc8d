#!/usr/bin/env python3
"""Makes the setup programs whose signatures hold for a lenient Authenticode policy but must not hold for
the installer, from the sample setup programs and the stand-in's certificates:

  signature_cases.py OSSLSIGNCODE CERT_DIR SAMPLE_DIR OUT_DIR

SAMPLE_DIR holds vexmora_online.exe (signed by the publisher), vexmora_online_unsigned.exe and
vexmora_online_tampered.exe (the signed program with one byte changed). OUT_DIR receives:
  publisher_and_issuer.exe, other_and_issuer.exe
                       signed by the publisher, or by the other publisher, with the test authority in
                       the signature as their issuer, as a maker's signature carries its issuing authority
  signed_with_sha1.exe signed by the publisher with a SHA-1 digest
  signed_for_tls.exe   signed with the stand-in's server certificate: issued by the test authority, but
                       for TLS servers, not for code signing
  forged_issuer.exe    signed by a "Vexmora Test Publisher" whose issuer only copies the test authority's
                       name and key identifier; the signature carries the real authority as its issuer
  forged_digest.exe    the tampered program with the file digest inside its signature rewritten to match
                       it, so only the signed digest of that content no longer does
  organisation_and_issuer.exe
                       signed by a certificate of the test authority whose organisation is "Vexmora Test
                       Publisher" and whose common name is another
  named_twice_and_issuer.exe
                       signed by a certificate of the test authority whose subject holds two common names,
                       "Other Test Publisher" and then "Vexmora Test Publisher"
Each file is written under a temporary name and moved into place when complete.
"""

import hashlib
import os
import struct
import subprocess
import sys
import tempfile

CODE_SIGNING = ("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=codeSigning\n"
                "authorityKeyIdentifier=keyid\n")


def run(*args, cwd=None):
    subprocess.run(args, cwd=cwd, check=True, capture_output=True, timeout=120)


def authenticode_digest(image):
    """SHA-256 of a PE image as Authenticode takes it: all but the checksum, the certificate table's
    directory entry and the certificate table at the end."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    checksum = optional + 64
    directory = optional + (96 if magic == 0x10B else 112) + 4 * 8
    table = struct.unpack_from("<I", image, directory)[0] or len(image)
    digest = hashlib.sha256()
    for start, end in ((0, checksum), (checksum + 4, directory), (directory + 8, table)):
        digest.update(image[start:end])
    return digest.digest()


def forge_digest(signed, tampered):
    with open(signed, "rb") as f:
        original = authenticode_digest(f.read())
    with open(tampered, "rb") as f:
        image = f.read()
    if image.count(original) != 1:
        raise ValueError("the signed digest is not found once in " + tampered)
    return image.replace(original, authenticode_digest(image))


def sign(osslsigncode, certs, key, unsigned, out, digest="sha256"):
    run(osslsigncode, "sign", "-h", digest, "-certs", certs, "-key", key, "-in", unsigned, "-out", out)


def sign_with_issuer(osslsigncode, cert_dir, signer, unsigned, out, work):
    """Signed by cert_dir's signer.pem and .key, the signature carrying the test authority too."""
    chain = os.path.join(work, signer + "-chain.pem")
    with open(chain, "w") as f:
        for name in (signer + ".pem", "ca.pem"):
            with open(os.path.join(cert_dir, name)) as part:
                f.write(part.read())
    sign(osslsigncode, chain, os.path.join(cert_dir, signer + ".key"), unsigned, out)


def sign_as_named(osslsigncode, cert_dir, subject, unsigned, out, work):
    """Signed by a new code-signing certificate of the test authority with the subject given, the
    signature carrying the authority too."""
    with open(os.path.join(work, "named.ext"), "w") as f:
        f.write(CODE_SIGNING)
    run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "named.key", "-out", "named.csr",
        "-subj", subject, cwd=work)
    run("openssl", "x509", "-req", "-sha256", "-in", "named.csr", "-CA", os.path.join(cert_dir, "ca.pem"),
        "-CAkey", os.path.join(cert_dir, "ca.key"), "-set_serial", str(int.from_bytes(os.urandom(8), "big")),
        "-days", "30", "-extfile", "named.ext", "-out", "named.pem", cwd=work)
    with open(os.path.join(work, "named.pem")) as leaf, open(os.path.join(cert_dir, "ca.pem")) as ca, \
            open(os.path.join(work, "named-chain.pem"), "w") as chain:
        chain.write(leaf.read() + ca.read())
    sign(osslsigncode, os.path.join(work, "named-chain.pem"), os.path.join(work, "named.key"), unsigned, out)


def forge_issuer(osslsigncode, cert_dir, unsigned, out, work):
    """The real authority's certificate signed anew with a key of the forger's (name, key identifier and
    extensions kept), and a publisher issued with that key."""
    ca = os.path.join(cert_dir, "ca.pem")
    run("openssl", "genrsa", "-out", "forger.key", "2048", cwd=work)
    run("openssl", "x509", "-in", ca, "-signkey", "forger.key", "-days", "30", "-out", "forger.pem", cwd=work)
    with open(os.path.join(work, "leaf.ext"), "w") as f:
        f.write(CODE_SIGNING)
    run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr",
        "-subj", "/CN=Vexmora Test Publisher", cwd=work)
    run("openssl", "x509", "-req", "-sha256", "-in", "leaf.csr", "-CA", "forger.pem", "-CAkey", "forger.key",
        "-CAcreateserial", "-days", "30", "-extfile", "leaf.ext", "-out", "leaf.pem", cwd=work)
    with open(os.path.join(work, "leaf.pem")) as leaf, open(ca) as real, \
            open(os.path.join(work, "chain.pem"), "w") as chain:
        chain.write(leaf.read() + real.read())
    sign(osslsigncode, os.path.join(work, "chain.pem"), os.path.join(work, "leaf.key"), unsigned, out)


def main():
    osslsigncode, cert_dir, sample_dir, out_dir = sys.argv[1:5]
    sample = {name: os.path.join(sample_dir, "vexmora_online%s.exe" % name) for name in ("", "_unsigned", "_tampered")}
    with tempfile.TemporaryDirectory(dir=out_dir) as work:
        made = {name: os.path.join(work, name) for name in ("publisher_and_issuer.exe", "other_and_issuer.exe",
                                                              "signed_with_sha1.exe", "signed_for_tls.exe",
                                                              "forged_issuer.exe", "forged_digest.exe",
                                                              "organisation_and_issuer.exe",
                                                              "named_twice_and_issuer.exe")}
        for signer, name in (("publisher", "publisher_and_issuer.exe"), ("other-publisher", "other_and_issuer.exe"),
                             ("server", "signed_for_tls.exe")):
            sign_with_issuer(osslsigncode, cert_dir, signer, sample["_unsigned"], made[name], work)
        sign(osslsigncode, os.path.join(cert_dir, "publisher.pem"), os.path.join(cert_dir, "publisher.key"),
             sample["_unsigned"], made["signed_with_sha1.exe"], "sha1")
        forge_issuer(osslsigncode, cert_dir, sample["_unsigned"], made["forged_issuer.exe"], work)
        for subject, name in (("/O=Vexmora Test Publisher/CN=Vexmora Release Signing", "organisation_and_issuer.exe"),
                              ("/CN=Other Test Publisher/CN=Vexmora Test Publisher", "named_twice_and_issuer.exe")):
            sign_as_named(osslsigncode, cert_dir, subject, sample["_unsigned"], made[name], work)
        with open(made["forged_digest.exe"], "wb") as f:
            f.write(forge_digest(sample[""], sample["_tampered"]))
        for name, path in made.items():
            os.replace(path, os.path.join(out_dir, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
