// The base of the level screen's letter messages: every object of a place
// layer is one letter sprite; each letter has its own scale sequence on the
// letters' clock, which starts at the dialog's first update. The derived
// messages change the sequences, the opacity and the letters' path.
#pragma once

#include "game/dialogs/PuzzleMessageDlg.h"

#include <vector>

namespace Engine::Graphics::PlaceFile {
class CPlaceLayer;
class CPlaceObject;
} // namespace Engine::Graphics::PlaceFile

namespace Game {

class CPuzzleMessageLettersDlg : public CPuzzleMessageDlg
{
public:
    ~CPuzzleMessageLettersDlg() override;

    void Update(double time, double step) override;
    void Draw(Engine::Controls::CDrawContext& context) override;

    // Not owned; set before the first update and kept.
    void SetLettersLayer(Engine::Graphics::PlaceFile::CPlaceLayer* layer) { m_pLetters = layer; }
    // True before the first update and once every sequence on the letters'
    // clock has ended.
    bool IsFinished() const;
    // Seconds since the first update; 0 before it.
    double GetElapsed() const { return m_pLettersTime ? m_pLettersTime->GetElapsedTime() : 0.0; }
    int GetLetterCount() const;
    // The scale letter i has now; 0 without its sequence.
    float GetLetterScale(int index) const;

protected:
    // The scale steps of letter i in its sequence (the plain letters' by
    // default).
    virtual void BuildLetter(int index, CurveList* sequence);
    // The letters' opacity and their progress from the circle to their
    // places, at elapsed time e.
    virtual float GetLettersProgress(double elapsed) const;
    // The first update after the clock exists: the per-letter sequences.
    virtual void BuildTimeline();

    // A curve of a sequence, kept alive with the dialog.
    void AddCurve(CurveList* sequence, double start, double duration, float from, float to, double easeIn,
                  double easeOut);
    Engine::Graphics::PlaceFile::CPlaceObject* GetLetter(int index) const;
    Clock* GetLettersTime() const { return m_pLettersTime.get_raw(); }
    // The letter's sprite centred at a screen point; nothing for a sprite
    // object without a picture. Throws for an object that is no sprite.
    void DrawLetter(Engine::Controls::CDrawContext& context, int index, float x, float y, float scale, uint32_t color);
    // The same in the sprite's own colour.
    void DrawLetter(Engine::Controls::CDrawContext& context, int index, float x, float y, float scale);
    bool HasTimeline() const { return !m_LetterScales.empty(); }

private:
    std::vector<Engine::ref_ptr<Curve>> m_Curves;
    std::vector<Engine::ref_ptr<CurveList>> m_LetterScales;
    Engine::ref_ptr<Clock> m_pLettersTime;
    Engine::Graphics::PlaceFile::CPlaceLayer* m_pLetters = nullptr;
};

// The "go" message: the plain letters.
class CGameGoDlg : public CPuzzleMessageLettersDlg
{};

} // namespace Game
