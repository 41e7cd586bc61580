// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/officeoptions.h"

#include "word/officestrings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <rtl/bootstrap.hxx>

using namespace Qt::StringLiterals;

namespace {

// The user installation of an office started without one, looked up by the
// office's own bootstrap code in the office's bootstraprc, as the office
// does: a UserInstallation variable in our environment (which an office we
// start inherits) comes first, then the file's "$SYSUSERCONFIG/libreoffice/4",
// whose $SYSUSERCONFIG is $XDG_CONFIG_HOME when that is set and exists, and
// $HOME/.config otherwise.
QString defaultProfileUrl()
{
    rtl::Bootstrap bootstrap(
        toOUString(u"file://"_s + QStringLiteral(ORVALIS_OFFICE_PROGRAM_DIR) + u"/bootstraprc"_s));
    rtl::OUString url;
    if (!bootstrap.getFrom(toOUString(u"UserInstallation"_s), url))
        url = toOUString(u"$SYSUSERCONFIG/libreoffice/4"_s);
    rtl::Bootstrap::expandMacros(url);
    return toQString(url);
}

// One spelling per folder: the path made absolute and clean, and what of it
// exists (a new profile's folder does not yet) with its links resolved.
QString canonicalProfileUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isLocalFile())
        return url;
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(parsed.toLocalFile()));
    QString rest;
    while (!QFileInfo::exists(existing) && existing != u"/"_s) {
        const QFileInfo info(existing);
        rest = u'/' + info.fileName() + rest;
        existing = info.path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QUrl::fromLocalFile(QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest))
        .toString(QUrl::FullyEncoded);
}

} // namespace

QString officeProfileUrl(const QString& given)
{
    return canonicalProfileUrl(given.isEmpty() ? defaultProfileUrl() : given);
}

QString officePipeName(const QString& profileUrl)
{
    const QByteArray digest =
        QCryptographicHash::hash(officeProfileUrl(profileUrl).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    return u"orvalis_word_"_s + QString::fromLatin1(digest.left(16));
}
