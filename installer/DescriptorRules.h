// Whether a security descriptor lets anyone but the machine's administrators change what it guards.
#pragma once

#include <windows.h>

#include <string>

// The decision every folder rule of the installer rests on, read the way Windows checks access:
// - no access list at all (a FAT volume's null list) lets everyone do everything;
// - an owner other than SYSTEM, Administrators or TrustedInstaller may always rewrite the list, so the
//   list then decides nothing;
// - any allowing entry, inherit-only ones included (they reach what is made inside), that gives a right
//   to write, add, delete, or change the list or the owner to anyone but SYSTEM, Administrators,
//   TrustedInstaller or CREATOR OWNER (whose entry only reaches what those made) opens it;
// - a denying entry is never counted on, and an entry of a kind this check does not read opens it.
// pAlsoTrusted, when given, counts like Administrators: test builds pass the installer's own user,
// because Wine reads back an owner and list of its own making instead of what was set.
namespace DescriptorRules {

[[nodiscard]] bool OthersMayChange(PSECURITY_DESCRIPTOR pDescriptor, PSID pAlsoTrusted = nullptr);
// The same for a descriptor in the string form Windows writes; true when the text does not convert.
[[nodiscard]] bool OthersMayChangeSddl(LPCWSTR pszSddl, PSID pAlsoTrusted = nullptr);

// The descriptor of hObject (owner and list) as text, for the install log; empty when it cannot be read.
std::string Describe(HANDLE hObject);
// OthersMayChange for the descriptor hObject reads back, trusting the installer's own user only in
// test builds; true when it cannot be read.
[[nodiscard]] bool OthersMayChangeObject(HANDLE hObject);

}  // namespace DescriptorRules
