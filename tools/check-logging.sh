#!/usr/bin/env bash
# Fails when a log category is defined anywhere but the two lists of categories: src/platform/Logging.cpp
# for Pendulo and src/courier/protocol/CourierLogging.cpp for the Dropbox service.
set -euo pipefail
cd "$(dirname "$0")/.."
stray=$(grep -rnE '^\s*Q_(DECLARE_)?LOGGING_CATEGORY\(' src \
  | grep -vE '^src/platform/Logging\.(h|cpp):|^src/courier/protocol/CourierLogging\.(h|cpp):' || true)
if [ -n "$stray" ]; then
  echo "log categories belong in src/platform/Logging.h (or CourierLogging.h for the service):"
  echo "$stray"
  exit 1
fi
echo "every log category is declared in one place"
