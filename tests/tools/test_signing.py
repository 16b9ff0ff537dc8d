"""The Authenticode signatures of a test build, as osslsigncode verifies them against the stand-in's test
authority: the installer and every sample setup program signed by the publisher verify; the programs the
installer's signature check is tried with fail, or name another signer, in the way each is meant to; the
thumbprint the build pins is the publisher's. Then the signing step itself in a small CMake project, the
way a release signs: a PKCS#12 file with a password file, and failures that leave no file behind."""

import os
import re
import ssl
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CERTS = os.path.join(ROOT, "tools", "standin", "certs.py")
SIGNING = os.path.join(ROOT, "cmake", "Signing.cmake")
PUBLISHER_POLICY = os.path.join(ROOT, "cmake", "PublisherPolicy.cmake")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
OSSLSIGNCODE = os.environ.get("OSSLSIGNCODE", "osslsigncode")
CERT_DIR = os.environ.get("STANDIN_CERT_DIR", "")
INSTALLER = os.environ.get("VEXMORA_INSTALLER", "")
SETUP_DIR = os.environ.get("SAMPLE_SETUP_DIR", "")
PINNED = os.environ.get("PINNED_SIGNERS", "")

PUBLISHER = "/CN=Vexmora Test Publisher"
PUBLISHER_SIGNED = ["vexmora_online.exe", "vexmora_online_fail.exe", "vexmora_online_hang.exe",
                    "vexmora_online_chatty.exe", "vexmora_online_handover.exe",
                    "vexmora_online_handover_hang.exe", "vexmora_online_spawn_hang.exe"]


class Verified:
    """What osslsigncode verify says of one file."""

    def __init__(self, path):
        proc = subprocess.run([OSSLSIGNCODE, "verify", "-CAfile", os.path.join(CERT_DIR, "ca.pem"), "-in", path],
                              capture_output=True, text=True, timeout=60)
        self.ok = proc.returncode == 0
        self.text = proc.stdout + proc.stderr

    def field(self, pattern):
        match = re.search(pattern, self.text, re.DOTALL)
        return match.group(1).strip() if match else None

    @property
    def signer(self):
        return self.field(r"Signer's certificate:.*?Subject: ([^\n]*)")

    @property
    def digest_matches(self):
        line = self.field(r"(Calculated message digest[^\n]*)")
        return line is not None and "MISMATCH" not in line

    def time(self, pattern):
        text = self.field(pattern)
        return ssl.cert_time_to_seconds(re.sub(r"\s+", " ", text)) if text else None


def thumbprint(name):
    return subprocess.run([sys.executable, CERTS, "--cert-dir", CERT_DIR, "--thumbprint", name],
                          capture_output=True, text=True, check=True, timeout=120).stdout.strip()


@unittest.skipUnless(CERT_DIR and INSTALLER and SETUP_DIR, "STANDIN_CERT_DIR, VEXMORA_INSTALLER and "
                     "SAMPLE_SETUP_DIR are not set")
class SignatureTest(unittest.TestCase):
    def verify(self, name):
        return Verified(os.path.join(SETUP_DIR, name))

    def assert_signed_by(self, verified, signer, message):
        self.assertTrue(verified.ok, verified.text)
        self.assertIn("Signature verification: ok", verified.text)
        self.assertRegex(verified.text, r"Message digest algorithm\s*:\s*SHA256")
        self.assertEqual(verified.signer, signer, message)

    def test_installer_and_publisher_signed_programs_verify(self):
        self.assert_signed_by(Verified(INSTALLER), PUBLISHER, "VexmoraSetup.exe")
        self.assertIn("Text description: Vexmora Setup", Verified(INSTALLER).text)
        for name in PUBLISHER_SIGNED:
            with self.subTest(name=name):
                self.assert_signed_by(self.verify(name), PUBLISHER, name)

    def test_unsigned_program_has_no_signature(self):
        verified = self.verify("vexmora_online_unsigned.exe")
        self.assertFalse(verified.ok)
        self.assertIn("No signature found", verified.text)

    def test_other_publisher_verifies_under_its_own_name(self):
        self.assert_signed_by(self.verify("vexmora_online_other.exe"), "/CN=Other Test Publisher", "other")

    def test_tampered_program_keeps_the_signature_and_fails_on_its_digest(self):
        verified = self.verify("vexmora_online_tampered.exe")
        self.assertFalse(verified.ok, verified.text)
        self.assertFalse(verified.digest_matches, verified.text)
        self.assertIn("Signature verification: failed", verified.text)
        # The signature is the publisher's one of vexmora_online.exe, unchanged.
        signed = self.verify("vexmora_online.exe")
        recorded = r"Current message digest\s*:\s*([0-9A-F]+)"
        self.assertIsNotNone(verified.field(recorded), verified.text)
        self.assertEqual(verified.field(recorded), signed.field(recorded))

    def test_expired_signer_signed_after_its_certificate_ended(self):
        verified = self.verify("vexmora_online_expired.exe")
        self.assertFalse(verified.ok, verified.text)
        self.assertEqual(verified.signer, "/CN=Expired Test Publisher")
        self.assertTrue(verified.digest_matches, verified.text)
        self.assertIn("certificate has expired", verified.text)
        self.assertIn("Timestamp is not available", verified.text)
        not_after = verified.time(r"Signer's certificate:.*?notAfter : ([^\n]*)")
        signed = verified.time(r"Signing time: ([^\n]*)")
        self.assertIsNotNone(not_after, verified.text)
        self.assertIsNotNone(signed, verified.text)
        self.assertLess(not_after, signed)

    def test_pinned_thumbprint_is_the_publishers(self):
        fingerprint = subprocess.run(["openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in",
                                      os.path.join(CERT_DIR, "publisher.pem")],
                                     capture_output=True, text=True, check=True).stdout
        publisher = thumbprint("publisher")
        self.assertEqual(publisher, fingerprint.strip().partition("=")[2].replace(":", ""))
        self.assertRegex(publisher, r"^[0-9A-F]{64}$")
        pinned = re.split(r"[;,\s]+", PINNED.upper())
        self.assertIn(publisher, pinned)
        self.assertNotIn(thumbprint("other-publisher"), pinned)


SIGNING_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(signing_step NONE)
include(${SIGNING})
vexmora_sign_file(OUTPUT ${CMAKE_BINARY_DIR}/signed.exe INPUT ${INPUT} CERT ${CERT} PASSWORD_FILE ${PASSWORD_FILE})
add_custom_target(signed ALL DEPENDS ${CMAKE_BINARY_DIR}/signed.exe)
"""


@unittest.skipUnless(CERT_DIR and SETUP_DIR, "STANDIN_CERT_DIR and SAMPLE_SETUP_DIR are not set")
class SigningStepTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.unsigned = os.path.join(SETUP_DIR, "vexmora_online_unsigned.exe")

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def run_cmake(self, *args):
        proc = subprocess.run([CMAKE, *args], capture_output=True, text=True, timeout=120)
        return proc.returncode, proc.stdout + proc.stderr

    def build(self, password):
        """Configures and builds the project signing with a PKCS#12 file whose password is "right";
        (exit code, output, build folder)."""
        pkcs12 = self.path("publisher.p12")
        if not os.path.exists(pkcs12):
            self.write("right", "right\n")
            subprocess.run(["openssl", "pkcs12", "-export", "-in", os.path.join(CERT_DIR, "publisher.pem"),
                            "-inkey", os.path.join(CERT_DIR, "publisher.key"), "-passout", "file:" + self.path("right"),
                            "-out", pkcs12], check=True, capture_output=True, timeout=60)
        source = os.path.join(self.tmp.name, "src")
        os.makedirs(source, exist_ok=True)
        self.write("src/CMakeLists.txt", SIGNING_PROJECT)
        build = self.path("build-" + password)
        code, output = self.run_cmake("-S", source, "-B", build, "-G", "Ninja", "-DSIGNING=" + SIGNING,
                                      "-DVEXMORA_OSSLSIGNCODE=" + OSSLSIGNCODE, "-DINPUT=" + self.unsigned,
                                      "-DCERT=" + pkcs12, "-DPASSWORD_FILE=" + self.write(password, password + "\n"))
        self.assertEqual(code, 0, output)
        code, output = self.run_cmake("--build", build)
        return code, output, build

    def test_pkcs12_with_its_password_signs(self):
        code, output, build = self.build("right")
        self.assertEqual(code, 0, output)
        verified = Verified(os.path.join(build, "signed.exe"))
        self.assertTrue(verified.ok, verified.text)
        self.assertEqual(verified.signer, PUBLISHER)

    def test_failed_signing_fails_the_build_and_leaves_no_file(self):
        code, output, build = self.build("wrong")
        self.assertNotEqual(code, 0, output)
        self.assertIn("Signing", output)
        self.assertEqual([f for f in os.listdir(build) if f.startswith("signed.exe")], [])
        # Signing in place: the unsigned program goes too, so the next build links and signs it again.
        program = self.path("program.exe")
        with open(self.unsigned, "rb") as source, open(program, "wb") as target:
            target.write(source.read())
        code, output = self.run_cmake("-DVEXMORA_SIGN_TOOL=" + OSSLSIGNCODE, "-DVEXMORA_SIGN_IN=" + program,
                                      "-DVEXMORA_SIGN_OUT=" + program,
                                      "-DVEXMORA_SIGN_CERT=" + os.path.join(CERT_DIR, "publisher.pem"),
                                      "-DVEXMORA_SIGN_KEY=" + os.path.join(CERT_DIR, "other-publisher.key"),
                                      "-P", SIGNING)
        self.assertNotEqual(code, 0, output)
        self.assertEqual([f for f in os.listdir(self.tmp.name) if f.startswith("program.exe")], [])


LOOPBACK = {"WEB": "https://127.0.0.1:47443", "DOWNLOAD": "https://localhost", "IPLOOKUP": "https://[::1]:8443"}
WORLD = {"WEB": "https://www.vexmora.example", "DOWNLOAD": "https://download.vexmora.example",
         "IPLOOKUP": "https://ip.vexmora.example"}
PIN = "AB" * 32


class PublisherPolicyTest(unittest.TestCase):
    """A build talking to anything but this machine configures only with a publisher pinned or the maker's
    explicit acceptance of any publisher the system trusts; a loopback build is the control that the
    check passes at all."""

    def configure(self, origins, **settings):
        args = ["-DVEXMORA_%s_ORIGIN=%s" % item for item in origins.items()]
        args += ["-DVEXMORA_%s=%s" % item for item in settings.items()]
        proc = subprocess.run([CMAKE, *args, "-P", PUBLISHER_POLICY], capture_output=True, text=True, timeout=60)
        return proc.returncode, proc.stdout + proc.stderr

    def test_configures_only_with_a_publisher_or_the_explicit_choice(self):
        cases = [
            ("loopback without pins", LOOPBACK, {}, True),
            ("the world without pins", WORLD, {}, False),
            ("one origin in the world", {**LOOPBACK, "IPLOOKUP": WORLD["IPLOOKUP"]}, {}, False),
            ("a name that only starts like loopback", {**LOOPBACK, "WEB": "https://127.0.0.1.vexmora.example"}, {},
             False),
            ("the world with a pin", WORLD, {"SETUP_SIGNERS": PIN}, True),
            ("the world accepting any trusted publisher", WORLD, {"SETUP_ANY_TRUSTED_PUBLISHER": "ON"}, True),
            ("the world with the choice off", WORLD, {"SETUP_ANY_TRUSTED_PUBLISHER": "OFF"}, False),
            ("a signer name with a quote", LOOPBACK, {"SETUP_SIGNER_NAME": 'Vexmora "Publisher'}, False),
            ("a signer name with a backslash", WORLD, {"SETUP_SIGNERS": PIN, "SETUP_SIGNER_NAME": "Vexmora\\x"},
             False),
            ("a plain signer name", WORLD, {"SETUP_SIGNERS": PIN, "SETUP_SIGNER_NAME": "Vexmora Test Publisher"}, True),
        ]
        for name, origins, settings, configures in cases:
            with self.subTest(name):
                code, output = self.configure(origins, **settings)
                self.assertEqual(code == 0, configures, output)
                if not configures:
                    self.assertIn("VEXMORA_SETUP_SIGNER_NAME must hold" if "SETUP_SIGNER_NAME" in settings
                                  else "VEXMORA_SETUP_ANY_TRUSTED_PUBLISHER=ON", output)


if __name__ == "__main__":
    unittest.main()
