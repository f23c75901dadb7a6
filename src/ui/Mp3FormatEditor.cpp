/*
 * Builds the MP3 format panel: three lists in a form layout, the VBR box under them and an
 * optional copy-tags box, all owned by the editor. The captions come from the translation table at
 * construction, so a translation loaded later does not change them. The outer margins are zero so
 * the panel sits flush in the window that embeds it, and labelWidth and setLabelWidth let that
 * window measure and widen the form's label column to line it up with its own.
 */
#include "ui/Mp3FormatEditor.h"

#include "settings/ProgramOptions.h"
#include "tracks/Translation.h"
#include "ui/Mp3BitrateList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel::tracks {

Mp3FormatEditor::Mp3FormatEditor(QWidget* parent, const QString& copyTagsCaption)
    : QWidget(parent), m_form(new QFormLayout),
      m_bitrate(Mp3BitrateList(this, QStringLiteral("cboMP3Bit"))), m_quality(new QComboBox(this)),
      m_maxVbrBitrate(Mp3BitrateList(this, QStringLiteral("cboMP3VBRBit"))),
      m_vbr(new QCheckBox(TransLine(Line::Vbr), this)) {
    setObjectName(QStringLiteral("Mp3FormatEditor"));
    m_quality->setObjectName(QStringLiteral("cboQualityMP3"));
    m_quality->addItems(settings::mp3QualityNames());
    // Filling the list selects its first name, so the index is reset to leave no choice.
    m_quality->setCurrentIndex(-1);
    m_vbr->setObjectName(QStringLiteral("chkMP3VBR"));
    m_form->addRow(TransLine(Line::Bitrate), m_bitrate);
    m_form->addRow(TransLine(Line::VbrQuality), m_quality);
    m_form->addRow(TransLine(Line::MaxVbrBitrate), m_maxVbrBitrate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // m_form has no parent until it is added here; from then on the outer layout owns it.
    layout->addLayout(m_form);
    layout->addWidget(m_vbr);
    if (!copyTagsCaption.isEmpty()) {
        m_copyTags = new QCheckBox(copyTagsCaption, this);
        m_copyTags->setObjectName(QStringLiteral("chkCopyTagsSourceMP3"));
        layout->addWidget(m_copyTags);
    }
}

int Mp3FormatEditor::labelWidth() const {
    int width = 0;
    // Only the labels addRow made are measured; the VBR and copy-tags boxes carry their own text
    // and have no form label.
    for (QWidget* field : {m_bitrate, m_quality, m_maxVbrBitrate}) {
        if (const QWidget* label = m_form->labelForField(field)) {
            width = std::max(width, label->sizeHint().width());
        }
    }
    return width;
}

void Mp3FormatEditor::setLabelWidth(int width) {
    for (QWidget* field : {m_bitrate, m_quality, m_maxVbrBitrate}) {
        if (QWidget* label = m_form->labelForField(field)) {
            // Only a minimum is set, so a label with a longer text can still be wider than
            // `width`.
            label->setMinimumWidth(width);
        }
    }
}

} // namespace vantrel::tracks
