#!/usr/bin/env bash
echo "make demo: the demonstration is not ready yet." >&2
exit 1
