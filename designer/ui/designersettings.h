// SPDX-License-Identifier: Apache-2.0
// The settings the designer reads (~/.config/Domiplan/Domiplan.conf, or wherever QSettings keeps
// them), each held to what the window can use: a file edited by hand or damaged on disk must not
// give the window a limit of nothing, a timer that never fires or a picture larger than memory.
#pragma once

#include <QSettings>
#include <QUrl>

#include <cstdint>

// Documents/MaxSizeMB: the largest plan the window reads, in bytes (1 MB to 1 TB; 1024 MB unless set).
uint64_t DocumentSizeLimitSetting(const QSettings& settings);
// Recovery/IntervalSeconds: how often a recovery copy is written (1 to 3600 s; 30 unless set).
int RecoveryIntervalSetting(const QSettings& settings);
// HelpUrl: the maker's help page; the default page for anything but an http or https address.
QUrl HelpUrlSetting(const QSettings& settings);
