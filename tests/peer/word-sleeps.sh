#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A launcher that notes its launch, then neither exits nor offers the service.
printf '%s' "$$" >> "$ORVALIS_LAUNCH_LOG"
for argument in "$@"; do printf ' [%s]' "$argument"; done >> "$ORVALIS_LAUNCH_LOG"
echo >> "$ORVALIS_LAUNCH_LOG"
exec /bin/sleep 60
