#!/bin/sh
# Stands in for a compiler asked for --version: prints FAKE_VERSION.
printf '%s\n' "$FAKE_VERSION"
