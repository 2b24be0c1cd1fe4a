[template]
name=Blank
fields=
