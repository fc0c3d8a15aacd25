#include "platform/files.h"

#include <QFile>

#include "platform/errors.h"

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    QFile file(QFile::decodeName(path.native().c_str()));
    const std::string quoted = "\"" + path.string() + "\"";
    if (!file.open(QIODevice::ReadOnly))
        throw EPlatformError("Cannot open file " + quoted + ". " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EPlatformError("Cannot read file " + quoted + ". " + file.errorString().toStdString());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
