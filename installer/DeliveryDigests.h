#pragma once

// The SHA-256 digests of the delivery folder's file list and of the two programs the
// installer runs, written by the build that assembles the folder (DeliveryDigests.cpp in the
// build tree).
extern const char kDigestList[];
extern const char kDigestInstallRuntime[];
extern const char kDigestSetup[];
