#include "ui/Mp3FormatEditor.h"

#include "settings/ProgramOptions.h"
#include "ui/Mp3BitrateList.h"
#include "tracks/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace vantrel::tracks {

Mp3FormatEditor::Mp3FormatEditor(QWidget* parent, const QString& copyTagsCaption)
    : QWidget(parent), m_bitrate(Mp3BitrateList(this, QStringLiteral("cboMP3Bit"))),
      m_quality(new QComboBox(this)),
      m_maxVbrBitrate(Mp3BitrateList(this, QStringLiteral("cboMP3VBRBit"))),
      m_vbr(new QCheckBox(TransLine(Line::Vbr), this)) {
    setObjectName(QStringLiteral("Mp3FormatEditor"));
    m_quality->setObjectName(QStringLiteral("cboQualityMP3"));
    m_quality->addItems(settings::mp3QualityNames());
    m_quality->setCurrentIndex(-1);
    m_vbr->setObjectName(QStringLiteral("chkMP3VBR"));
    auto* form = new QFormLayout;
    form->addRow(TransLine(Line::Bitrate), m_bitrate);
    form->addRow(TransLine(Line::VbrQuality), m_quality);
    form->addRow(TransLine(Line::MaxVbrBitrate), m_maxVbrBitrate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(m_vbr);
    if (!copyTagsCaption.isEmpty()) {
        m_copyTags = new QCheckBox(copyTagsCaption, this);
        m_copyTags->setObjectName(QStringLiteral("chkCopyTagsSourceMP3"));
        layout->addWidget(m_copyTags);
    }
}

} // namespace vantrel::tracks
