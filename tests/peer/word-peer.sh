#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for the word processor's launcher: notes its launch (its pid and
# arguments), then becomes the test peer under the same pid.
printf '%s' "$$" >> "$ORVALIS_LAUNCH_LOG"
for argument in "$@"; do printf ' [%s]' "$argument"; done >> "$ORVALIS_LAUNCH_LOG"
echo >> "$ORVALIS_LAUNCH_LOG"
# Word splitting of the peer's options is wanted here.
# shellcheck disable=SC2086
exec "$ORVALIS_TEST_PEER" $ORVALIS_PEER_ARGS
