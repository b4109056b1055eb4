#pragma once
// Maps a thickness value to a display colour: linearly onto a hue sweep at fixed saturation
// and lightness (HSL mode) or onto the line between two RGB colours (RGB mode), optionally
// reversed, with a slack of 1e-5 at both ends of the range. Channels are on a 0 to 255 scale.

class qmtklColorMap {
public:
    qmtklColorMap() = default;

    void SetRange(double min, double max)
    {
        m_dMin = min;
        m_dMax = max;
    }
    void GetRange(double& min, double& max) const
    {
        min = m_dMin;
        max = m_dMax;
    }
    // Only in HSL mode and only when all four are above -1e-5.
    void SetHslParameters(double hueA, double hueB, double saturation, double lightness);
    // Only in RGB mode; ignored when all six are at or below -1e-5.
    void SetRgbEnds(double r1, double g1, double b1, double r2, double g2, double b2);
    // 1 with the colour written; 0 (nothing written) for an inverted range, a value outside it,
    // a value that is not a number, an unknown mode, or RGB mode before SetRgbEnds.
    int GetColor(double value, double& r, double& g, double& b) const;

    // h, s, l on a 0 to 1 scale; whole numbers 0 to 255 out.
    static void HslToRgb(double h, double s, double l, double& r, double& g, double& b);
    static void RgbToHsl(double r, double g, double b, double& h, double& s, double& l);

    int mode = 0;    // 0 HSL, 1 RGB
    int reverse = 0; // nonzero: reversed sweep

private:
    // HSL: saturation, lightness, hueA, hueB. RGB: r1, r2, g1, g2, b1, b2.
    double m_ends[6] = {0, 0, 0, 0, 0, 0};
    int m_nEnds = 4;
    double m_dMin = 0.0;
    double m_dMax = 0.0;
};
