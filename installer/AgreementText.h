#pragma once

#include <QString>

// The usage agreement the installer shows: an introduction, eight articles headed by a line
// that starts with "●" and made of numbered paragraphs, and a closing line.
QString PNX_AgreementText();

// The most the agreement box holds.
constexpr int kAgreementMaxChars = 10000;
