#!/usr/bin/env bash
# Starts the CUPS scheduler when it is not running and adds the PDF printer
# that the printing tests use. Idempotent: when the scheduler runs and the
# printer is ready it changes nothing and needs no privileges. Otherwise it
# needs root (or sudo; without a terminal sudo must not ask for a password).
# PRINTER overrides the queue name (default TovelkaPDF).
set -euo pipefail

PRINTER="${PRINTER:-TovelkaPDF}"
SUDO=""
if [ "$(id -u)" != 0 ]; then
  SUDO="sudo"
  # No terminal to type a password into: fail instead of waiting for one.
  [ -t 0 ] || SUDO="sudo -n"
fi

if ! command -v cupsd >/dev/null 2>&1 && [ ! -x /usr/sbin/cupsd ]; then
  echo "start-cups: cupsd is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# lpstat -r exits 0 either way: read what it says.
running() { LC_ALL=C lpstat -r 2>/dev/null | grep '^scheduler is running' >/dev/null; }

if ! running; then
  # Daemon mode: cupsd detaches and keeps running after this script.
  $SUDO /usr/sbin/cupsd
  for _ in $(seq 1 50); do
    running && break
    sleep 0.2
  done
fi
if ! running; then
  echo "start-cups: the CUPS scheduler did not start" >&2
  exit 1
fi

if ! lpstat -v "$PRINTER" >/dev/null 2>&1; then
  PPD="$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ {print $1; exit}')"
  if [ -z "$PPD" ]; then
    PPD="$(lpinfo -m 2>/dev/null | awk '/cups-pdf/ {print $1; exit}')"
  fi
  if [ -z "$PPD" ]; then
    echo "start-cups: no CUPS-PDF driver found (package printer-driver-cups-pdf)" >&2
    exit 1
  fi
  # lpadmin warns that printer drivers are deprecated; the queue works.
  $SUDO lpadmin -p "$PRINTER" -E -v cups-pdf:/ -m "$PPD" 2>/dev/null
fi
if ! LC_ALL=C lpstat -p "$PRINTER" 2>/dev/null | grep -q 'enabled'; then
  $SUDO cupsenable "$PRINTER"
fi
if ! LC_ALL=C lpstat -a "$PRINTER" 2>/dev/null | grep -q 'accepting requests'; then
  $SUDO cupsaccept "$PRINTER"
fi
echo "start-cups: scheduler running, printer $PRINTER ready"
