#!/bin/sh
# Installs every Debian package that the build, the program and the tests need.
# Run as root (or with sudo available); quick when everything is already there.
set -eu
# libpq-dev: PostgreSQL COPY for the bulk row writer of platform/db.
# lld: links the hundred-odd test programs in a third of the time of the default linker.
# python3-xlrd: the ESI upload test reads the .xls it writes back with an independent reader.
# python3-openssl, python3-paramiko, openssl, openssh-client: the loopback FTPS and SFTP servers of
# the upload tests (certificate made with openssl, host key with ssh-keygen).
# mdbtools: the earlier program's salary file is an Access database, read through mdb-export.
# xdg-utils: mails through the desktop's own mail program are opened with xdg-email.
PKGS="qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libxlsxwriter-dev
libcurl4-openssl-dev libqpdf-dev libsodium-dev libzip-dev libfreexl-dev ninja-build ccache
poppler-utils g++ cmake pkgconf libgtest-dev libbenchmark-dev postgresql-15 postgresql-contrib
libpq-dev lld fonts-dejavu-core python3-aiosmtpd python3-xlwt python3-xlrd python3-pyftpdlib
python3-openssl python3-paramiko openssl openssh-client mdbtools xdg-utils"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
