// SPDX-License-Identifier: Apache-2.0
// One picture of the whole library for review: every palette picture at 100 % with its caption, file
// name and size under it, category by category, then every icon at 100 % and at 300 %.
#pragma once

#include <QImage>

QImage ContactSheet();
