#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A launcher that notes its launch and gives up at once.
printf '%s' "$$" >> "$ORVALIS_LAUNCH_LOG"
for argument in "$@"; do printf ' [%s]' "$argument"; done >> "$ORVALIS_LAUNCH_LOG"
echo >> "$ORVALIS_LAUNCH_LOG"
exit 1
