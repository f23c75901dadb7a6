#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;

namespace vantrel::tracks {

// The MP3 format editor the options, the track properties and the converter
// share: the bitrate, VBR quality and maximum VBR bitrate lists (the one
// bitrate list and quality names of settings/ProgramOptions.h), the VBR box
// and, where the window offers it, the copy-tags box. Its controls keep the
// names the windows and their tests know (cboMP3Bit, cboQualityMP3,
// cboMP3VBRBit, chkMP3VBR, chkCopyTagsSourceMP3); a window keeps pointers to
// them and reads and sets them as before. The lists start without a choice.
class Mp3FormatEditor : public QWidget {
public:
    // Without a copy-tags caption there is no copy-tags box.
    explicit Mp3FormatEditor(QWidget* parent, const QString& copyTagsCaption = {});

    QComboBox* bitrateList() const { return m_bitrate; }
    QComboBox* qualityList() const { return m_quality; }
    QComboBox* maxVbrBitrateList() const { return m_maxVbrBitrate; }
    QCheckBox* vbrBox() const { return m_vbr; }
    QCheckBox* copyTagsBox() const { return m_copyTags; } // nullptr without one

    // The widest of the editor's own labels, and a wider label column for a
    // window that lines the editor's lists up with its other lists.
    int labelWidth() const;
    void setLabelWidth(int width);

private:
    QFormLayout* m_form;
    QComboBox* m_bitrate;
    QComboBox* m_quality;
    QComboBox* m_maxVbrBitrate;
    QCheckBox* m_vbr;
    QCheckBox* m_copyTags = nullptr;
};

} // namespace vantrel::tracks
