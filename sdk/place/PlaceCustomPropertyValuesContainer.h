// The one operation by which a holder of custom property values (a place
// document, layer or object, a tile map) presents them to a visitor.
//
// Header-only and apart from the place document on purpose: the map
// document sits below the place documents and implements it too.
#pragma once

namespace PlaceSDK {

class CCustomPropertyValues;

class CCustomValuesVisitor
{
public:
    virtual ~CCustomValuesVisitor() = default;
    virtual void Visit(CCustomPropertyValues& values) = 0;
};

class IPlaceCustomPropertyValuesContainer
{
public:
    virtual ~IPlaceCustomPropertyValuesContainer() = default;
    virtual void VisitCustomValues(CCustomValuesVisitor& visitor) = 0;
};

} // namespace PlaceSDK
